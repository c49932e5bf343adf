#include "arrangement/surface/surface_camera.h"

#include "audio/transport.h"

#include <algorithm>
#include <cmath>

namespace event_surface {
namespace {

constexpr double lane_area_right_margin = 341;
constexpr double lane_area_bottom_margin = 145;

/// A grid step is searched for between these widths in points.
constexpr double min_step_points = 20;
constexpr double max_step_points = 30;
/// Far more levels than any song length or zoom needs: a bound, not a limit anyone meets.
constexpr int max_grid_search_steps = 256;

/// A lane area with no extent still maps points through a scale that can be inverted.
double framed_extent(double extent) noexcept { return extent > 0 ? extent : 1.0; }

double clamp_origin(double origin, double content, double visible) noexcept
{
    return std::max(0.0, std::min(origin, content - visible));
}

double step_width(const Score::TimeSignature& signature, double song_beats, double area_width, double log_zoom_x,
                  int level) noexcept
{
    const double step = Score::major_dt_at_scale(signature, { 1, 8 }, level - 1);
    return std::exp(log_zoom_x) * step / song_beats * area_width;
}

} // namespace

kiv::trect<double> lane_area(kiv::tsize<double> content) noexcept
{
    return { lane_area_left, lane_area_top, std::max(0.0, content.w - lane_area_right_margin),
             std::max(0.0, content.h - lane_area_bottom_margin) };
}

kiv::tpoint<double> viewport_origin(const CamParams& camera, kiv::tsize<double> area) noexcept
{
    const double content_w = std::exp(camera.log_zoom_x) * area.w;
    const double content_h = std::exp(camera.log_zoom_y) * area.h;
    double ox = camera.focus_x * content_w - camera.anchor_x * area.w;
    double oy = camera.focus_y * content_h - camera.anchor_y * area.h;
    // Below zero first, then the far bound, so that content smaller than the area sits at 0.
    ox = ox < 0 ? 0 : std::min(ox, content_w - area.w);
    oy = oy < 0 ? 0 : std::min(oy, content_h - area.h);
    return { ox, oy };
}

kiv::affine_transform surface_transform(const CamParams& camera, kiv::tsize<double> content,
                                        const song_extent_t& song) noexcept
{
    const auto area = lane_area(content);
    const double sx = std::exp(camera.log_zoom_x) * framed_extent(area.w) / song.framed_beats();
    const double sy = std::exp(camera.log_zoom_y) * framed_extent(area.h) / song.framed_lanes();
    const auto origin = viewport_origin(camera, { area.w, area.h });
    auto transform = kiv::affine_transform::translation(lane_area_left - origin.x, lane_area_top - origin.y) *
                     kiv::affine_transform::scaling(sx, sy);
    if (song.start != 0)
        transform = transform * kiv::affine_transform::translation(-song.start, 0);
    return transform;
}

void ease_camera(CamParams& camera, CamParams& target, Audio::TransportState transport_state,
                 Audio::TransportState& previous_state, double play_position, double song_beats,
                 bool fps_limited) noexcept
{
    if (transport_state != Audio::TransportState::Stopped)
    {
        if (previous_state == Audio::TransportState::Stopped)
        {
            target.log_zoom_x = camera.log_zoom_x;
            target.log_zoom_y = camera.log_zoom_y;
            target.focus_y = camera.focus_y;
            target.anchor_y = camera.anchor_y;
        }
        target.weight = 1;
        target.focus_x = play_position / (song_beats > 0 ? song_beats : 1.0);
        target.anchor_x = play_head_anchor;
    }
    else if (target.weight <= easing_done_weight)
    {
        if (target.weight > 0)
        {
            target.weight = 0;
            const double weight = camera.weight;
            camera = target;
            camera.weight = weight;
        }
        previous_state = transport_state;
        return;
    }
    const double f = fps_limited ? easing_fps_limited : easing_full_rate;
    const auto blend = [f](double to, double from) { return to * f + from * (1 - f); };
    camera.log_zoom_x = blend(target.log_zoom_x, camera.log_zoom_x);
    camera.log_zoom_y = blend(target.log_zoom_y, camera.log_zoom_y);
    camera.focus_x = blend(target.focus_x, camera.focus_x);
    camera.focus_y = blend(target.focus_y, camera.focus_y);
    camera.anchor_x = blend(target.anchor_x, camera.anchor_x);
    camera.anchor_y = blend(target.anchor_y, camera.anchor_y);
    target.weight *= 1 - f;
    previous_state = transport_state;
}

void pan_camera(CamParams& camera, CamParams& target, kiv::tsize<double> area, double dx, double dy,
                bool transport_running) noexcept
{
    const auto origin = viewport_origin(camera, area);
    const double content_w = std::exp(camera.log_zoom_x) * area.w;
    const double content_h = std::exp(camera.log_zoom_y) * area.h;
    const double ox = clamp_origin(origin.x + dx, content_w, area.w);
    const double oy = clamp_origin(origin.y + dy, content_h, area.h);
    const auto fraction = [](double origin_points, double content) { return content > 0 ? origin_points / content : 0.0; };
    if (transport_running)
    {
        camera.focus_y = fraction(oy, content_h);
        camera.anchor_y = 0;
        target.focus_y = camera.focus_y;
        target.anchor_y = 0;
        target.log_zoom_x = camera.log_zoom_x;
        target.log_zoom_y = camera.log_zoom_y;
        return;
    }
    camera.focus_x = fraction(ox, content_w);
    camera.focus_y = fraction(oy, content_h);
    camera.anchor_x = 0;
    camera.anchor_y = 0;
}

CamParams page_target(const CamParams& camera, bool horizontal, double scrollbar_position, int direction) noexcept
{
    CamParams target = camera;
    target.weight = 1;
    const double page = 0.8 / std::exp(horizontal ? camera.log_zoom_x : camera.log_zoom_y);
    const double focus = direction > 0 ? scrollbar_position + page : scrollbar_position - page;
    if (horizontal)
    {
        target.focus_x = focus;
        target.anchor_x = 0;
    }
    else
    {
        target.focus_y = focus;
        target.anchor_y = 0;
    }
    return target;
}

double fine_grid_step(const Score::TimeSignature& signature, const Score::MetricValue& value, int grid_level) noexcept
{
    return Score::major_dt_at_scale(signature, value, grid_level - 1);
}

double coarse_grid_step(const Score::TimeSignature& signature, const Score::MetricValue& value,
                        int grid_level) noexcept
{
    return Score::major_dt_at_scale(signature, value, grid_level);
}

int grid_level_for(const Score::TimeSignature& signature, double song_beats, double area_width, double log_zoom_x,
                   int current) noexcept
{
    if (!(song_beats > 0) || !(area_width > 0) || !std::isfinite(song_beats) || !std::isfinite(log_zoom_x))
        return current;
    int level = static_cast<int>(std::ceil(std::log2(song_beats) + 1));
    for (int i = 0; i < max_grid_search_steps; ++i, ++level)
        if (step_width(signature, song_beats, area_width, log_zoom_x, level) >= min_step_points)
            break;
    for (int i = 0; i < max_grid_search_steps; ++i, --level)
        if (!(step_width(signature, song_beats, area_width, log_zoom_x, level) > max_step_points))
            break;
    return level;
}

kiv::tpoint<double> max_log_zoom_for(const song_extent_t& song) noexcept
{
    return { std::log(1.1 * song.framed_beats()), std::log(static_cast<double>(song.framed_lanes())) };
}

double clamp_log_zoom(double value, double lo, double hi) noexcept
{
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

CamParams caret_zoom_target(const CamParams& camera, kiv::tpoint<double> log_zoom, const kiv::trect<double>& area,
                            double caret_x, double lane_top, double lane_bottom) noexcept
{
    const auto origin = viewport_origin(camera, { area.w, area.h });
    const double content_w = std::exp(camera.log_zoom_x) * area.w;
    const double content_h = std::exp(camera.log_zoom_y) * area.h;
    CamParams target;
    target.weight = 1;
    target.log_zoom_x = log_zoom.x;
    target.log_zoom_y = log_zoom.y;

    const double offset_x = caret_x - area.x;
    target.anchor_x = area.w > 0 ? std::clamp(offset_x / area.w, 0.0, 1.0) : 0.0;
    target.focus_x = content_w > 0 ? (origin.x + offset_x) / content_w : 0.0;

    double anchor_point = lane_top;
    if (lane_bottom > area.y + area.h)
    {
        anchor_point = lane_bottom;
        target.anchor_y = 1;
    }
    else
        target.anchor_y = lane_top < area.y || !(area.h > 0) ? 0.0 : (lane_top - area.y) / area.h;
    target.focus_y = content_h > 0 ? (origin.y + anchor_point - area.y) / content_h : 0.0;
    return target;
}

qv::interval<double> pen_preview_span(double start, double pointer, double grid, bool snap) noexcept
{
    if (snap && grid > 0)
    {
        const double lo = std::min(start, pointer), hi = std::max(start, pointer);
        return { std::floor(lo / grid) * grid, std::ceil(hi / grid) * grid };
    }
    if (pointer > start)
        return { start, std::max(start + grid, pointer) };
    return { pointer, start + grid };
}

} // namespace event_surface
