// The caret from the keyboard: moves by grid lines and region edges, the
// region under the caret, keeping the caret in view, and drawing regions
// with the arrow keys.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/region_look.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_camera.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "model/region.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace event_surface {
namespace {

constexpr double jump_anchor = 0.33333;

bool automation_lane(Audio::Track::Type type)
{
    return type == Audio::Track::command || type == Audio::Track::control;
}

const char* region_type_word(Score::Region::Type type)
{
    switch (type)
    {
    case Score::Region::RecordLoop: return "record";
    case Score::Region::PlayLoop: return "play";
    case Score::Region::AutomationCapture: return "automCapture";
    default: return "automScript";
    }
}

} // namespace

double surface_node::lane_coarse_step(int lane) const
{
    Score::MetricValue value { 1, 8 };
    if (lane >= 0 && lane < static_cast<int>(lanes_.size()))
        value = lanes_[static_cast<std::size_t>(lane)]->grid_note_value();
    return coarse_grid_step(time_signature(), value, grid_level_);
}

void surface_node::move_caret_right(std::uint32_t modifiers)
{
    keyboard_navigation_ = true;
    selection_->hide();
    selection_->clear_();
    if (lanes_.empty())
        return;
    const double c = caretBeat_;
    const double end = document_.endBeats.load();
    const auto extend_to = [&](double t) {
        if (editMode_ != select && t > end)
            document_end_beats(t);
        caret(caretLane_, std::min(t, document_.endBeats.load()));
    };
    if (!(modifiers & kiv::modifier::control))
    {
        const double fine = lane_grid_step(caretLane_);
        extend_to((std::floor(c / fine) + 1) * fine);
        if (editMode_ == select)
            select_region_under_caret(-0.01, 0.01);
    }
    else
    {
        auto& track = lanes_[static_cast<std::size_t>(caretLane_)]->track;
        std::optional<qv::interval<double>> next;
        {
            Score::RegionSequence::Locker locker(track.regions);
            const auto& regions = locker.elements();
            const auto it = std::partition_point(regions.begin(), regions.end(),
                                                 [c](const auto& r) { return !(r->time().end > c); });
            if (it != regions.end())
                next = (*it)->time();
        }
        if (next)
            caret(caretLane_, next->begin > c ? next->begin : next->end);
        else
        {
            const double coarse = lane_coarse_step(caretLane_);
            extend_to((std::floor(c / coarse) + 1) * coarse);
        }
        select_region_under_caret(-0.01, 0.01);
    }
    scroll_to_follow_caret(right);
}

void surface_node::move_caret_left(std::uint32_t modifiers)
{
    keyboard_navigation_ = true;
    selection_->hide();
    selection_->clear_();
    if (lanes_.empty())
        return;
    const double c = caretBeat_;
    if (!(modifiers & kiv::modifier::control))
    {
        const double fine = lane_grid_step(caretLane_);
        caret(caretLane_, std::max((std::ceil(c / fine) - 1) * fine, document_.startBeats.load()));
    }
    else
    {
        RegionNode* before = nullptr;
        for (const auto& node : lanes_[static_cast<std::size_t>(caretLane_)]->region_nodes())
            if (node->region()->time().begin < c)
                before = node.get();
        if (!before)
        {
            const double coarse = lane_coarse_step(caretLane_);
            caret(caretLane_, (std::ceil(c / coarse) - 1) * coarse);
        }
        else
        {
            const auto span = before->region()->time();
            caret(caretLane_, span.end < c ? span.end : span.begin);
        }
    }
    select_region_under_caret(-0.01, 0.01);
    scroll_to_follow_caret(left);
}

void surface_node::move_caret_up(std::uint32_t modifiers)
{
    move_caret_vertically(modifiers, true);
}

void surface_node::move_caret_down(std::uint32_t modifiers)
{
    move_caret_vertically(modifiers, false);
}

void surface_node::move_caret_vertically(std::uint32_t modifiers, bool up)
{
    keyboard_navigation_ = true;
    selection_->hide();
    selection_->clear_();
    const int count = static_cast<int>(lanes_.size());
    if (count == 0)
        return;
    const bool jump = modifiers & (kiv::modifier::control | kiv::modifier::command);
    int target = up ? (jump ? 0 : std::max(caretLane_ - 1, 0)) : (jump ? count - 1 : std::min(caretLane_ + 1, count - 1));
    if (target == caretLane_)
        return;
    caretLane_ = target;
    const auto* owner = view();
    if (owner == nullptr || owner->open_panel_index < 0)
        hover_lane(target);
    select_region_under_caret(-0.01, 0.01);
    scroll_to_follow_caret(up ? Direction::up : Direction::down);
}

void surface_node::rewind()
{
    selection_->hide();
    selection_->clear_();
    auto& transport = *document_.transport;
    const double start = document_.startBeats.load();
    const bool running = transport.state.load() != Audio::TransportState::Stopped;
    const double current = running ? transport.positionInBeats() : caretBeat_;
    double target = start;
    if (transport.cycleEnabled.load())
    {
        const double loop_start = transport.cycleStart.load();
        target = current == loop_start ? start : loop_start;
    }
    caret(caretLane_, target);
    scroll_to_follow_caret(left);
}

void surface_node::select_region_under_caret(double a, double b)
{
    // During a mouse drag the caret follows the pointer: nothing new is selected.
    if (pointer_drag_ != pointer_drag_t::idle || lanes_.empty())
        return;
    auto& lane = *lanes_[static_cast<std::size_t>(caretLane_)];
    auto [first, last] = lane.regions_during(caretBeat_ + a, caretBeat_ + b);
    if (first == last)
    {
        stage_ptr->focus(*this);
        return;
    }
    auto node = std::static_pointer_cast<RegionNode>(*(last - 1));
    selection_->clear_();
    // One node is selected, not a rectangle: in rectangle mode a later Copy
    // or Delete would look for a rectangle and miss it.
    selection_->mode = SelectionArea::item_mode;
    selection_->select(node, SelectionArea::select_, SelectionArea::add);
    if (stage_ptr->focus_node() != node.get())
        stage_ptr->focus(*node);
}

void surface_node::scroll_to_follow_caret(Direction direction)
{
    if (lanes_.empty())
        return;
    const auto area = lane_area(content_size());
    const double lane = caretLane_;
    const auto top_point = local_to_global(kiv::tpoint<double> { caretBeat_, lane });
    const double x = top_point.x, top = top_point.y;
    const double middle = local_to_global(kiv::tpoint<double> { caretBeat_, lane + 0.5 }).y;
    const double bottom = local_to_global(kiv::tpoint<double> { caretBeat_, lane + 1 }).y;
    if (top >= area.y && bottom < area.y + area.h && x >= area.x && x < area.x + area.w)
        return;
    if (!(area.w > 0) || !(area.h > 0))
        return;
    const double ew = std::exp(camera_.log_zoom_x) * area.w, eh = std::exp(camera_.log_zoom_y) * area.h;
    const auto origin = viewport_origin(camera_, { area.w, area.h });
    CamParams target = camera_;
    target.weight = 1.5;
    target.focus_x = (x - area.x + origin.x) / ew;
    if (direction == both)
        target.anchor_x = jump_anchor;
    else
    {
        double a = (x - area.x) / area.w;
        if (direction == left && a < 0.1)
            a = 0.9;
        else if (direction == right && a > 0.9)
            a = 0.1;
        target.anchor_x = a;
    }
    if ((bottom - area.y) / area.h > 1)
    {
        target.focus_y = (origin.y + bottom - area.y) / eh;
        target.anchor_y = 1;
    }
    else if ((top - area.y) / area.h >= 0)
    {
        target.focus_y = (origin.y + middle - area.y) / eh;
        target.anchor_y = (middle - area.y) / area.h;
    }
    else
    {
        target.focus_y = (origin.y + top - area.y) / eh;
        target.anchor_y = 0;
    }
    camera_target_ = target;
}

kiv::handler::state surface_node::handle_key_draw_step(EditMode pen, kiv::handler::state state)
{
    switch (state.kind)
    {
    case 1:
        if (editMode_ == select)
        {
            edit_mode(pen);
            pointer_drag_ = pointer_drag_t::idle;
        }
        break;
    case 2:
        if (lanes_.empty())
            break;
        if (state.value == -2)
        {
            edit_mode(pen);
            const lane_beat_t start { caretLane_, caretBeat_ };
            for (int i = 0; i < 4; ++i)
                move_caret_right(kiv::modifier::control);
            keyboardDrawPlayRecLoopEnd(start, pen);
            edit_mode(select);
            break;
        }
        // A payload that is not this gesture's start (another gesture's data) starts it here.
        if (boost::any_cast<key_draw_start_t>(&state.payload) == nullptr)
            state.payload = key_draw_start_t { { caretLane_, caretBeat_ }, pen };
        if (state.value == 1)
            move_caret_right(0);
        else
            move_caret_left(0);
        show_key_ghost(*boost::any_cast<key_draw_start_t>(&state.payload));
        break;
    case 0:
        if (const auto* start = boost::any_cast<key_draw_start_t>(&state.payload))
        {
            keyboardDrawPlayRecLoopEnd(start->point, start->pen);
            state.payload = boost::any {};
        }
        if (pointer_drag_ != pointer_drag_t::dragging)
            edit_mode(select);
        break;
    default:
        break;
    }
    return state;
}

void surface_node::show_key_ghost(const key_draw_start_t& start)
{
    const auto [lane_index, beat] = start.point;
    const int lane = std::clamp(lane_index, 0, static_cast<int>(lanes_.size()) - 1);
    const auto& track = lanes_[static_cast<std::size_t>(lane)]->track;
    const kiv::color color(track.color.load());
    const bool automation = automation_lane(track.trackType());
    drawing_ghost_->visible = true;
    drawing_ghost_->set_bounds({ beat, static_cast<double>(lane_index), caretBeat_ - beat, 0.75 });
    drawing_ghost_->fill_color = kiv::hsva(color.hue(), color.saturation(), color.value() * 0.2, 179.0 / 255.0);
    drawing_ghost_->border_color = start.pen == red_pen ? (automation ? region_look::yellow : region_look::red)
                                                       : (automation ? region_look::blue : region_look::green);
    drawing_ghost_->glow_color = drawing_ghost_->border_color;
}

void surface_node::keyboardDrawPlayRecLoopEnd(const lane_beat_t& start, EditMode pen)
{
    const auto [start_lane, start_beat] = start;
    const double lo = std::min(caretBeat_, start_beat), hi = std::max(caretBeat_, start_beat);
    if (hi > lo && !lanes_.empty())
    {
        const int lane_index = std::clamp(start_lane, 0, static_cast<int>(lanes_.size()) - 1);
        auto& lane = *lanes_[static_cast<std::size_t>(lane_index)];
        const auto track_type = lane.track.trackType();
        // The pen the gesture was made with decides, not whichever mode is current.
        const int base = pen == red_pen ? 0 : 1;
        const auto type = static_cast<Score::Region::Type>(base + (automation_lane(track_type) ? 2 : 0));
        std::ostringstream label;
        label << "New " << track_type << " " << region_type_word(type);
        auto before = lane.snap_regions();
        auto region = Score::Region::make_region(&lane.track.regions, { lo, hi }, type, {}, 0.0, true, false, true, 0);
        lane.insert(region);
        auto after = lane.snap_regions();
        record_lane_edit(label.str(), lane, lane_index, std::move(before), std::move(after), start_beat, hi);
    }
    drawing_ghost_->set_bounds({ -10000, -10000, 1, 1 });
    drawing_ghost_->visible = false;
    edit_mode(select);
}

} // namespace event_surface
