#include "arrangement/surface/region_node.h"

#include "application/document.h"
#include "arrangement/automation/automation_region_node.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_node.h"
#include "model/automation_region.h"
#include "model/loop.h"
#include "ui_toolkit/mouse_cursor.h"
#include "ui_toolkit/stage.h"

#include <cmath>

namespace event_surface {
namespace {

constexpr double hover_glow = 7.0;
constexpr double selected_glow = 14.0;
/// A region node covers the upper three quarters of its lane.
constexpr double lane_share = 0.75;

bool select_mode(const RegionNode& node)
{
    return node.surface().edit_mode() == surface_node::select;
}

} // namespace

const kiv::color RegionNode::dark_green = region_look::darkened(region_look::green);
const kiv::color RegionNode::dark_red = region_look::darkened(region_look::red);

RegionNode::RegionNode(kiv::stage& stage, kiv::node* parent, std::shared_ptr<Score::Region> region)
    : fluent_node_base(stage, parent), lane(static_cast<track_node*>(parent)), region_(std::move(region))
{
    transform_mode = kiv::transform_mode::matrix;
}

RegionNode::~RegionNode() = default;

surface_node& RegionNode::surface() const
{
    return *static_cast<surface_node*>(lane->parent);
}

void RegionNode::region(std::shared_ptr<Score::Region> replacement)
{
    region_ = std::move(replacement);
    time(region_->time());
}

std::shared_ptr<RegionNode> RegionNode::clone() const
{
    return std::make_shared<RegionNode>(*stage_ptr, lane, region_->clone());
}

void RegionNode::init()
{
    time(region_->time());
    interactive_flag = true;
    clip_children = false;
    border_width = 2.0;
    on_track_color_changed();
}

void RegionNode::time(const qv::interval<double>& span)
{
    region_->time(span);
    const auto stored = region_->time();
    set_bounds({ stored.begin, 0, std::abs(stored.end - stored.begin), 1 });
}

void RegionNode::on_track_color_changed()
{
    const auto& track = lane->track;
    fill_color = region_look::fill(kiv::color(track.color.load()));
    border_color = region_look::outline(track.trackType(), region_->regionType());
    glow_color = border_color;
}

void RegionNode::adjustDocumentLength()
{
    auto& song = surface().document();
    surface().document_end_beats(std::max(region_->time().end, song.endBeats.load()));
}

std::shared_ptr<RegionNode> RegionNode::make_region_ui(Audio::Track::Type type, kiv::stage& stage, track_node& lane,
                                                       std::shared_ptr<Score::Region> region)
{
    switch (type)
    {
    case Audio::Track::control:
        if (region && region->regionType() == Score::Region::AutomationScript)
            return std::make_shared<Automation::ScriptedControlRegionNode>(
                stage, &lane, std::dynamic_pointer_cast<Score::Automation::Region>(region));
        [[fallthrough]];
    case Audio::Track::command:
        return std::make_shared<Automation::RegionNode>(stage, &lane,
                                                        std::dynamic_pointer_cast<Score::Automation::Region>(region));
    case Audio::Track::instrument:
    case Audio::Track::midi:
        return std::make_shared<MidiLoopNode>(stage, &lane, std::dynamic_pointer_cast<Score::Loop>(region));
    default:
        return std::make_shared<AudioLoopNode>(stage, &lane, std::dynamic_pointer_cast<Score::Loop>(region));
    }
}

void RegionNode::mark_selected(bool on)
{
    selected = on;
    glow = on;
    highlight = on;
    if (on)
        glow_thickness = selected_glow;
}

void RegionNode::on_update()
{
    const auto size = local_to_global(kiv::tsize<double> { stored_bounds.w, stored_bounds.h });
    corner_radius = region_look::corner_radius(size.w);
    if (!transform_ready)
    {
        stored_transform = kiv::affine_transform::scaling(1, lane_share);
        transform_ready = true;
    }
}

void RegionNode::on_mouse_enter(const kiv::event& e)
{
    glow = true;
    glow_thickness = selected ? selected_glow : hover_glow;
    e.handled = true;
}

void RegionNode::on_mouse_exit(const kiv::event& e)
{
    if (selected)
        glow_thickness = selected_glow;
    else
    {
        glow_thickness = 0;
        glow = false;
    }
    e.handled = true;
}

void RegionNode::on_mouse_move(const kiv::event& e)
{
    handleMouseEvent(e);
}

void RegionNode::on_hover_enter(const kiv::event& e)
{
    handleMouseEvent(e);
}

void RegionNode::handleMouseEvent(const kiv::event& e)
{
    e.handled = true;
    if (!select_mode(*this))
        return;
    const bool resize = region_look::in_resize_zone(local_to_global(stored_bounds), e.position);
    const auto* current = stage_ptr->current_system_cursor();
    const auto wanted = resize ? kiv::system_mouse_cursor_type::resize_left_right : kiv::system_mouse_cursor_type::arrow;
    if (!current || *current != wanted)
        stage_ptr->mouse_cursor(kiv::mouse_cursor(wanted));
}

void RegionNode::on_hover_exit(const kiv::event& e)
{
    e.handled = true;
    if (!select_mode(*this))
        return;
    const auto* current = stage_ptr->current_system_cursor();
    if (!current || *current != kiv::system_mouse_cursor_type::arrow)
        stage_ptr->mouse_cursor(kiv::mouse_cursor());
}

void RegionNode::on_mouse_down(const kiv::event& e)
{
    e.handled = true;
}

void RegionNode::on_mouse_click(const kiv::event& e)
{
    e.handled = true;
    auto& selection = *surface().selection();
    if (selection.mode != SelectionArea::item_mode)
        selection.leave_rectangle_mode(SelectionArea::item_mode);
    auto self = std::static_pointer_cast<RegionNode>(shared_from_this());
    if (e.modifiers & (kiv::modifier::shift | kiv::modifier::command))
    {
        selection.select(self, SelectionArea::toggle, SelectionArea::add);
        return;
    }
    selection.clear_();
    selection.select(self, SelectionArea::select_, SelectionArea::add);
}

} // namespace event_surface
