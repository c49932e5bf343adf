// The surface's pointer input: press, drags by edit mode (rubber band,
// selection drag, pen drawing, zoom tool), pinch and scroll.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/region_look.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_camera.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "model/loop.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace event_surface {
namespace {

constexpr std::uint32_t keep_pen_modifiers = kiv::modifier::control | kiv::modifier::option | kiv::modifier::command;

bool inside(const kiv::trect<double>& r, kiv::tpoint<double> p)
{
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

kiv::color ghost_fill(kiv::color track)
{
    return kiv::hsva(track.hue(), track.saturation(), track.value() * 0.2, 179.0 / 255.0);
}

bool automation_lane(Audio::Track::Type type)
{
    return type == Audio::Track::command || type == Audio::Track::control;
}

std::string track_type_text(Audio::Track::Type type)
{
    std::ostringstream out;
    out << type;
    return out.str();
}

} // namespace

int surface_node::lane_under(double y) const
{
    const int count = static_cast<int>(lanes_.size());
    return std::clamp(static_cast<int>(std::floor(y)), 0, std::max(0, count - 1));
}

double surface_node::lane_grid_step(int lane) const
{
    Score::MetricValue value { 1, 8 };
    if (lane >= 0 && lane < static_cast<int>(lanes_.size()))
        value = lanes_[static_cast<std::size_t>(lane)]->grid_note_value();
    return fine_grid_step(time_signature(), value, grid_level_);
}

void surface_node::on_mouse_down(const kiv::event& e)
{
    if (e.button == 1 && !e.handled)
    {
        e.handled = true;
        std::vector<kiv::menu_item_t> items;
        for (kiv::node* n = this; n && items.empty(); n = n->parent)
            items = n->menu();
        if (!items.empty())
            stage_ptr->popup_menu(e.position, items);
        return;
    }
    e.handled = true;
    pointer_drag_ = pointer_drag_t::idle;
    const auto p = global_to_local(e.position);
    if (inside(selection_->stored_bounds, p))
        return;
    if (e.position.x <= lane_area_left || lanes_.empty())
        return;
    const int lane = lane_under(p.y);
    const double step = lane_grid_step(lane);
    caret(lane, std::round(p.x / step) * step);
    if (!(e.modifiers & (kiv::modifier::shift | kiv::modifier::command)))
    {
        if (selection_->mode == SelectionArea::rectangle_mode)
            selection_->leave_rectangle_mode(SelectionArea::item_mode);
        else
        {
            selection_->hide();
            selection_->clear_();
        }
    }
    if (visible && interactive() && stage_ptr->focus_node() != this)
        stage_ptr->focus(*this);
}

void surface_node::on_mouse_up(const kiv::event&)
{
    pointer_drag_ = pointer_drag_t::idle;
}

void surface_node::on_mouse_move(const kiv::event&)
{
    keyboard_navigation_ = false;
}

void surface_node::on_mouse_drag(const kiv::event& e)
{
    if (pointer_drag_ == pointer_drag_t::idle)
    {
        if (e.phase != kiv::event_phase::began)
            return;
        start_drag(e);
        e.handled = true;
        return;
    }
    if (e.phase != kiv::event_phase::ended && e.phase != kiv::event_phase::cancelled)
    {
        continue_drag(e);
        return;
    }
    end_drag(e);
    e.handled = true;
}

void surface_node::start_drag(const kiv::event& e)
{
    pointer_drag_ = pointer_drag_t::dragging;
    last_drag_zoom_ = { camera_.log_zoom_x, camera_.log_zoom_y };
    last_drag_point_ = e.position;
    if (editMode_ == zoom)
        return;
    // Without lanes there is nothing to select or draw on.
    if (lanes_.empty())
        return;
    const auto p = global_to_local(e.position);
    const int lane = lane_under(p.y);
    auto& lane_node = *lanes_[static_cast<std::size_t>(lane)];
    if (editMode_ == select)
    {
        auto* hit = lane_node.region_at(p.x);
        if (hit)
        {
            const auto r = hit->local_to_global(hit->stored_bounds);
            const double edge = std::min(r.w / 3, 20.0);
            const bool clear_of_edges = r.w < region_look::min_resizable_width ||
                                        (e.position.x - r.x > edge && r.x + r.w - e.position.x > edge);
            if (inside(r, e.position) && clear_of_edges)
            {
                auto node = std::static_pointer_cast<RegionNode>(hit->shared_from_this());
                if (std::find(selection_->items.begin(), selection_->items.end(), node) == selection_->items.end())
                {
                    selection_->clear_();
                    selection_->select(node, SelectionArea::select_, SelectionArea::add);
                }
                if (selection_->mode == SelectionArea::rectangle_mode)
                    selection_->leave_rectangle_mode(SelectionArea::item_mode);
                selection_->drag_selection_area_begin(e);
                return;
            }
        }
        const bool shift = e.modifiers & kiv::modifier::shift;
        const int wanted = shift ? SelectionArea::item_mode : SelectionArea::rectangle_mode;
        if (selection_->mode != wanted)
            selection_->leave_rectangle_mode(wanted);
        if (!shift)
            selection_->clear_();
        else
            selection_->kept_items = selection_->items;
        selection_->drag_state = SelectionArea::rubber_band;
        selection_->moved = false;
        const double s = fine_grid_step(time_signature(), { 1, 8 }, grid_level_);
        const double start = document_.startBeats.load();
        const double beat = std::clamp(std::floor(p.x / s) * s, start, std::max(start, document_.endBeats.load()));
        selection_->anchor = { beat, static_cast<double>(lane) };
        selection_->corner = selection_->anchor;
        selection_->visible = false;
        selection_->interactive_flag = false;
        selection_->set_bounds({ beat, static_cast<double>(lane), 0, 0 });
        return;
    }
    // A pen.
    selection_->hide();
    selection_->clear_();
    const double step = lane_grid_step(lane);
    const double x0 = snap_to_grid_ ? std::floor(p.x / step) * step : p.x;
    ghost_start_beat_ = p.x;
    drawing_ghost_->visible = false;
    drawing_ghost_->set_bounds({ x0, static_cast<double>(lane), 0, 0.75 });
    const kiv::color track_color(lane_node.track.color.load());
    const bool automation = automation_lane(lane_node.track.trackType());
    drawing_ghost_->fill_color = ghost_fill(track_color);
    drawing_ghost_->border_color = editMode_ == red_pen ? (automation ? region_look::yellow : region_look::red)
                                                       : (automation ? region_look::blue : region_look::green);
    drawing_ghost_->glow_color = drawing_ghost_->border_color;
}

void surface_node::continue_drag(const kiv::event& e)
{
    switch (editMode_)
    {
    case select:
        last_drag_point_ = e.position;
        if (selection_->drag_state == SelectionArea::dragging)
        {
            selection_->drag_selection_area_update(e);
            return;
        }
        if (selection_->drag_state == SelectionArea::rubber_band && !lanes_.empty())
            rubber_band_step(e);
        return;
    case zoom:
        zoom_tool_step(e);
        e.handled = true;
        return;
    default:
        last_drag_point_ = e.position;
        return;
    }
}

void surface_node::rubber_band_step(const kiv::event& e)
{
    const auto p = global_to_local(e.position);
    const int lane = lane_under(p.y);
    const double step = lane_grid_step(lane);
    const kiv::tpoint<double> corner { std::round(p.x / step) * step, static_cast<double>(lane) };
    auto& area = *selection_;
    if (corner != area.corner)
    {
        area.corner = corner;
        const double a = area.anchor.y;
        const double top = corner.y >= a ? a : corner.y;
        const double bottom = corner.y >= a ? corner.y + 1 : a + 1;
        const double start = document_.startBeats.load(), end = std::max(start, document_.endBeats.load());
        const double lo = std::clamp(std::min(area.anchor.x, corner.x), start, end);
        const double hi = std::clamp(std::max(area.anchor.x, corner.x), start, end);
        auto found = area.items_in_area({ lo, top, hi - lo, bottom - top });
        if (area.mode == SelectionArea::item_mode)
        {
            found.insert(found.end(), area.kept_items.begin(), area.kept_items.end());
            std::sort(found.begin(), found.end());
            found.erase(std::unique(found.begin(), found.end()), found.end());
        }
        for (const auto& node : area.items)
            node->mark_selected(false);
        area.items = std::move(found);
        for (const auto& node : area.items)
            node->mark_selected(true);
    }
    if (area.corner != area.anchor)
    {
        area.last_pointer = e.position;
        area.moved = true;
    }
}

void surface_node::zoom_tool_step(const kiv::event& e)
{
    scroll_gesture_ = true;
    const auto [ox, oy] = viewportOrigin();
    const auto area = lane_area(content_size());
    const auto [px, py] = e.position;
    const auto [lx, ly] = last_drag_point_;
    const auto song = song_extent();
    if ((e.modifiers & kiv::modifier::control) && (e.modifiers & kiv::modifier::option))
    {
        if (area.h > 0)
        {
            camera_.focus_y = (oy - lane_area_top + ly) / (area.h * std::exp(camera_.log_zoom_y));
            camera_.anchor_y = (py - lane_area_top) / area.h;
        }
        max_log_zoom_.y = max_log_zoom_for(song).y;
        camera_.log_zoom_y = std::clamp((lx - px) * drag_zoom_factor_.y + last_drag_zoom_.y, min_log_zoom_.y,
                                       std::max(min_log_zoom_.y, max_log_zoom_.y));
    }
    else
    {
        if (area.w > 0)
        {
            camera_.focus_x = (ox - lane_area_left + lx) / (area.w * std::exp(camera_.log_zoom_x));
            camera_.anchor_x = (px - lane_area_left) / area.w;
        }
        max_log_zoom_.x = max_log_zoom_for(song).x;
        camera_.log_zoom_x = std::clamp((py - ly) * drag_zoom_factor_.x + last_drag_zoom_.x, min_log_zoom_.x,
                                       std::max(min_log_zoom_.x, max_log_zoom_.x));
    }
    last_drag_zoom_ = { camera_.log_zoom_x, camera_.log_zoom_y };
    last_drag_point_ = e.position;
    const double weight = camera_target_.weight;
    camera_target_ = camera_;
    camera_target_.weight = weight;
    updateGridScale(camera_);
}

void surface_node::end_drag(const kiv::event& e)
{
    pointer_drag_ = pointer_drag_t::idle;
    switch (editMode_)
    {
    case select:
        if (selection_->drag_state == SelectionArea::dragging)
            selection_->drag_selection_area_end(e);
        else if (selection_->drag_state == SelectionArea::rubber_band)
        {
            const auto r = selection_->selected_rect();
            if (r.w * r.h != 0)
            {
                selection_->set_bounds(r);
                selection_->visible = true;
                selection_->interactive_flag = true;
                selection_->drag_state = SelectionArea::rectangle_shown;
            }
            else
            {
                selection_->hide();
                selection_->clear_();
            }
        }
        return;
    case zoom:
        edit_mode(select);
        return;
    default:
        // The region ends where the pointer is released, also when the drag's
        // last moves came faster than the frame that follows them.
        if (drawing_ghost_->visible)
        {
            last_drag_point_ = e.position;
            stretch_drawing_ghost(global_to_local(e.position));
        }
        finish_drawing(e);
    }
}

void surface_node::finish_drawing(const kiv::event& e)
{
    const auto b = drawing_ghost_->stored_bounds;
    const auto park = [this] {
        drawing_ghost_->set_bounds({ -10000, -10000, 1, 1 });
        drawing_ghost_->visible = false;
    };
    if (!drawing_ghost_->visible || b.w == 0 || lanes_.empty())
    {
        park();
        return;
    }
    const int lane_index = std::clamp(static_cast<int>(b.y), 0, static_cast<int>(lanes_.size()) - 1);
    auto& lane = *lanes_[static_cast<std::size_t>(lane_index)];
    const auto track_type = lane.track.trackType();
    const int pen = editMode_ == red_pen ? 0 : 1;
    const auto type = static_cast<Score::Region::Type>(pen + (automation_lane(track_type) ? 2 : 0));
    const double end = document_.endBeats.load();
    const qv::interval<double> span { std::min(b.x, b.x + b.w), std::min(std::max(b.x, b.x + b.w), end) };
    park();
    if (!(span.end > span.begin))
        return;
    auto region = Score::Region::make_region(&lane.track.regions, span, type, {}, 0.0, true, false, true, 0);
    const auto label = "New " + track_type_text(track_type) + " " + region->regionTypeName();
    auto before = lane.snap_regions();
    auto* node = lane.insert(region);
    if (node && type == Score::Region::RecordLoop)
        if (auto* loop = dynamic_cast<LoopNode*>(node))
            loop->name_label->text(std::string(region->name()), false);
    auto after = lane.snap_regions();
    if (!(e.modifiers & keep_pen_modifiers))
        edit_mode(select);
    caret(lane_index, span.end);
    record_lane_edit(label, lane, lane_index, std::move(before), std::move(after), span.begin, span.end);
}

void surface_node::record_lane_edit(const std::string& label, track_node& lane, int lane_index, region_list_t before,
                                    region_list_t after, double undo_beat, double redo_beat)
{
    const auto weak = std::weak_ptr<kiv::node>(lane.shared_from_this());
    const auto restore = [this, weak, lane_index](const region_list_t& list, double beat) {
        auto held = weak.lock();
        if (!held)
            return;
        auto& l = static_cast<track_node&>(*held);
        const auto& all = lanes();
        if (std::find(all.begin(), all.end(), &l) == all.end())
            return;
        l.restore_regions(list);
        caret(lane_index, beat);
    };
    stage_ptr->perform_undo_action(
        label, [restore, after = std::move(after), redo_beat] { restore(after, redo_beat); },
        [restore, before = std::move(before), undo_beat] { restore(before, undo_beat); }, false);
}

void surface_node::on_mouse_magnify(const kiv::event& e)
{
    if (e.phase == kiv::event_phase::ended)
        return;
    pointer_drag_ = pointer_drag_t::idle;
    scroll_gesture_ = false;
    const double m = e.value;
    double dx = magnify_factor_.x * m, dy = magnify_factor_.y * m;
    const bool option = e.modifiers & kiv::modifier::option, command = e.modifiers & kiv::modifier::command;
    if (option && !command)
        dx = 0;
    else if (command && !option)
        dy = 0;
    const auto area = lane_area(content_size());
    const auto [ox, oy] = viewportOrigin();
    const kiv::tpoint<double> p { e.position.x - lane_area_left, e.position.y - lane_area_top };
    if (area.w > 0 && area.h > 0)
    {
        camera_.focus_x = (ox + p.x) / (area.w * std::exp(camera_.log_zoom_x));
        camera_.focus_y = (oy + p.y) / (area.h * std::exp(camera_.log_zoom_y));
        camera_.anchor_x = p.x / area.w;
        camera_.anchor_y = p.y / area.h;
    }
    max_log_zoom_ = max_log_zoom_for(song_extent());
    camera_.log_zoom_x = std::clamp(camera_.log_zoom_x + dx, min_log_zoom_.x, std::max(min_log_zoom_.x, max_log_zoom_.x));
    camera_.log_zoom_y = std::clamp(camera_.log_zoom_y + dy, min_log_zoom_.y, std::max(min_log_zoom_.y, max_log_zoom_.y));
    camera_target_ = camera_;
    camera_target_.weight = 0;
    updateGridScale(camera_target_);
    e.handled = true;
}

void surface_node::on_mouse_scroll(const kiv::event& e)
{
    if (e.phase == kiv::event_phase::began)
    {
        scroll_gesture_ = true;
        pointer_drag_ = pointer_drag_t::idle;
        return;
    }
    if (e.phase == kiv::event_phase::ended)
    {
        scroll_gesture_ = false;
        return;
    }
    if (!scroll_gesture_)
        return;
    double dx = e.delta.x, dy = e.delta.y;
    if (std::abs(dx) <= std::abs(dy))
        dx = 0;
    else
        dy = 0;
    // A sideways scroll over the header column is the track panel's swipe,
    // not a camera move: its first step towards the panel opens or closes the
    // hovered lane's panel once, and the rest of the gesture is let go. A
    // wheel click comes as one momentum step; the desktop gives smooth wheels
    // and touchpads no momentum, so their moving steps count as well.
    if (e.position.x < lane_area_left && dy == 0)
    {
        const bool moving = e.phase == kiv::event_phase::momentum || e.phase == kiv::event_phase::changed;
        if (moving && dx > 0)
        {
            scroll_gesture_ = false;
            if (auto* owner = view())
                owner->toggle_track_panel(hoverLane_);
        }
        return;
    }
    const auto area = lane_area(content_size());
    const double ew = std::exp(camera_.log_zoom_x) * area.w, eh = std::exp(camera_.log_zoom_y) * area.h;
    double ox = camera_.focus_x * ew - camera_.anchor_x * area.w - dx;
    double oy = camera_.focus_y * eh - camera_.anchor_y * area.h - dy;
    bool x_clamped = true;
    if (ox <= 0)
        ox = 0;
    else if (ox + area.w >= ew)
        ox = ew - area.w;
    else
        x_clamped = false;
    if (oy <= 0)
        oy = 0;
    else if (oy + area.h >= eh)
        oy = eh - area.h;
    const bool running = transport_running();
    if (!x_clamped && std::abs(dx) >= std::abs(dy) && !running)
        e.handled = true;
    if (running)
    {
        camera_.focus_y = eh > 0 ? oy / eh : 0;
        camera_.anchor_y = 0;
        camera_target_.focus_y = camera_.focus_y;
        camera_target_.anchor_y = 0;
        camera_target_.log_zoom_x = camera_.log_zoom_x;
        camera_target_.log_zoom_y = camera_.log_zoom_y;
        return;
    }
    camera_.focus_x = ew > 0 ? ox / ew : 0;
    camera_.focus_y = eh > 0 ? oy / eh : 0;
    camera_.anchor_x = 0;
    camera_.anchor_y = 0;
}

} // namespace event_surface
