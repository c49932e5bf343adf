#include "arrangement/surface/selection_area.h"

#include "application/document.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/surface_camera.h"
#include "arrangement/surface/surface_node.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>

namespace event_surface {
namespace {

constexpr double min_selection_area = 1e-5;

bool contains(const kiv::trect<double>& r, kiv::tpoint<double> p)
{
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

int lane_index(const surface_node& surface, const track_node* lane)
{
    const auto& lanes = surface.lanes();
    const auto it = std::find(lanes.begin(), lanes.end(), lane);
    return it == lanes.end() ? -1 : static_cast<int>(it - lanes.begin());
}

} // namespace

SelectionArea::SelectionArea(kiv::stage& stage, kiv::node* parent) : fluent_node_base(stage, parent)
{
    z_index(300);
    border_color = kiv::colors::vantor_blue;
    border_width = 1;
    const kiv::color blue = kiv::colors::vantor_blue;
    fill_color = blue.with_luminosity(blue.luminosity() * 2.0 / 3.0).with_alpha(0x33);
    interactive_flag = true;
}

SelectionArea::~SelectionArea()
{
    drag_group.commit();
}

surface_node& SelectionArea::surface() const
{
    return *static_cast<surface_node*>(parent);
}

void SelectionArea::select(const std::shared_ptr<RegionNode>& node, SelectValue value, SelectAction action)
{
    if (action == replace)
        clear_();
    const auto found = std::find(items.begin(), items.end(), node);
    switch (value)
    {
    case select_:
        node->mark_selected(true);
        if (found == items.end())
            items.push_back(node);
        break;
    case deselect:
        node->mark_selected(false);
        if (found != items.end())
            items.erase(found);
        break;
    case toggle:
        select(node, node->selected ? deselect : select_, add);
        break;
    }
}

void SelectionArea::clear_()
{
    for (const auto& node : items)
        node->mark_selected(false);
    items.clear();
    kept_items.clear();
    set_bounds({ 0, 0, 0, 0 });
}

void SelectionArea::hide()
{
    set_bounds({ 0, 0, 0, 0 });
    visible = false;
    interactive_flag = false;
    drag_state = idle;
    moved = false;
    select_all_step = 0;
}

void SelectionArea::leave_rectangle_mode(int next)
{
    set_bounds({ 0, 0, 0, 0 });
    visible = false;
    interactive_flag = false;
    mode = next;
    kept_items.clear();
}

void SelectionArea::forget()
{
    hide();
    clear_();
}

void SelectionArea::select_range(const lane_beat_t& a, const lane_beat_t& b)
{
    const auto [lane_a, beat_a] = a;
    const auto [lane_b, beat_b] = b;
    const kiv::trect<double> r { std::min(beat_a, beat_b), static_cast<double>(std::min(lane_a, lane_b)),
                                 std::abs(beat_b - beat_a), static_cast<double>(std::abs(lane_b - lane_a) + 1) };
    hide();
    clear_();
    auto found = items_in_area(r);
    items.insert(items.end(), found.begin(), found.end());
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    for (const auto& node : items)
        node->mark_selected(true);
    set_bounds(r);
    interactive_flag = true;
    visible = true;
}

std::vector<std::shared_ptr<RegionNode>> SelectionArea::items_in_area(const kiv::trect<double>& r) const
{
    std::vector<std::shared_ptr<RegionNode>> found;
    const auto& lanes = surface().lanes();
    const int count = static_cast<int>(lanes.size());
    const int first = std::max(0, static_cast<int>(std::min(r.y, r.y + r.h)));
    const int last = std::min(count, static_cast<int>(std::max(r.y, r.y + r.h)));
    const double lo = std::min(r.x, r.x + r.w), hi = std::max(r.x, r.x + r.w);
    for (int i = first; i < last; ++i)
    {
        auto [from, to] = lanes[static_cast<std::size_t>(i)]->regions_during(lo, hi);
        for (auto it = from; it != to; ++it)
            found.push_back(std::static_pointer_cast<RegionNode>(*it));
    }
    return found;
}

std::vector<std::reference_wrapper<track_node>> SelectionArea::item_tracks() const
{
    const auto& surface_ref = surface();
    std::vector<int> indices;
    for (const auto& node : items)
    {
        const int i = lane_index(surface_ref, node->lane);
        if (i >= 0)
            indices.push_back(i);
    }
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<std::reference_wrapper<track_node>> result;
    for (const int i : indices)
        result.emplace_back(*surface_ref.lanes()[static_cast<std::size_t>(i)]);
    return result;
}

kiv::trect<double> SelectionArea::selected_rect() const
{
    if (mode == rectangle_mode)
    {
        const auto r = stored_bounds;
        return visible && r.w * r.h > min_selection_area ? r : kiv::trect<double> {};
    }
    if (mode != item_mode || items.empty())
        return {};
    const auto& surface_ref = surface();
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (const auto& node : items)
    {
        const auto b = node->bounds();
        const double lane = lane_index(surface_ref, node->lane);
        const double l = std::min(b.x, b.x + b.w), r = std::max(b.x, b.x + b.w);
        if (first)
        {
            left = l, right = r, top = lane, bottom = lane + 1;
            first = false;
            continue;
        }
        left = std::min(left, l);
        right = std::max(right, r);
        top = std::min(top, lane);
        bottom = std::max(bottom, lane + 1);
    }
    return { left, top, right - left, bottom - top };
}

void SelectionArea::on_update()
{
    auto& surface_ref = surface();
    const auto content = stage_ptr->window_content_size();
    const auto area = lane_area(content);
    auto& song = surface_ref.document();
    const double start = song.startBeats.load(), end = song.endBeats.load();
    const int lanes = static_cast<int>(surface_ref.lanes().size());
    if (drag_state == rubber_band && moved)
    {
        const auto p = last_pointer;
        double pan = 0;
        if (p.x > area.x + area.w)
            pan = 0.2 * (p.x - (area.x + area.w));
        else if (p.x < area.x)
            pan = 0.2 * (p.x - area.x);
        auto c = corner;
        if (pan != 0)
        {
            surface_ref.pan(pan, 0);
            const auto local = surface_ref.global_to_local(p);
            c = { local.x, std::floor(local.y) };
        }
        c.x = std::clamp(c.x, start, std::max(start, end));
        c.y = std::clamp(c.y, 0.0, std::max(0.0, lanes - 1.0));
        const double lane_h = surface_ref.local_to_global(kiv::tsize<double> { 0, 1 }).h;
        if (p.y > static_cast<int>(area.y + area.h))
            surface_ref.pan(0, 0.1 * lane_h);
        else if (p.y <= area.y)
            surface_ref.pan(0, -0.1 * lane_h);
        kiv::trect<double> band { std::min(anchor.x, c.x), std::min(anchor.y, c.y), std::abs(c.x - anchor.x), 0 };
        band.h = std::max(anchor.y, c.y) + 1 - band.y;
        band.x = std::max(band.x, start);
        if (band.w > 0)
        {
            visible = true;
            set_bounds(band);
        }
        return;
    }
    if (drag_state != dragging)
        return;
    const auto p = drag_pointer;
    const double band_top = 50, band_h = content.h - 150;
    const double m = surface_ref.global_to_local(p).x;
    if (m > end)
        surface_ref.document_end_beats(std::max(end + 0.05 * (m - end), end));
    const double band_left_beat = surface_ref.global_to_local(kiv::tpoint<double> { area.x, band_top }).x;
    const double band_right_beat = surface_ref.global_to_local(kiv::tpoint<double> { area.x + area.w, band_top }).x;
    if (m > band_right_beat)
        surface_ref.pan(0.1 * (p.x - (area.x + area.w)), 0);
    else if (m < band_left_beat)
        surface_ref.pan(0.1 * (p.x - area.x), 0);
    const double bottom = std::max(band_top + band_h, band_top);
    const double top = std::min(band_top + band_h, band_top);
    if (p.y > bottom)
        surface_ref.pan(0, 0.07 * (p.y - bottom));
    else if (p.y <= top)
        surface_ref.pan(0, 0.07 * (top - p.y) * -1);
}

void SelectionArea::on_mouse_drag(const kiv::event& e)
{
    if (e.phase == kiv::event_phase::ended)
    {
        drag_selection_area_end(e);
        return;
    }
    if (e.phase != kiv::event_phase::began)
    {
        drag_selection_area_update(e);
        return;
    }
    const auto r = selected_rect();
    if (r.w * r.h == 0)
        return;
    const auto hit = std::find_if(items.begin(), items.end(), [&](const auto& node) {
        return contains(node->local_to_global(node->stored_bounds), e.position);
    });
    if (hit == items.end())
        return;
    e.handled = true;
    if (mode == item_mode || contains(r, surface().global_to_local(e.position)))
        drag_selection_area_begin(e);
}

} // namespace event_surface
