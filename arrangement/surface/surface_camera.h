#pragma once
// The view geometry of the arrangement surface as plain functions: where the
// lane area lies in the window, the camera that picks the part of the song
// and of the lanes it shows, the map from (beat, lane) to window points, the
// easing of the camera from frame to frame, the grid level, and the span a
// pen drag previews. The surface node keeps the state and calls these once
// per frame or per gesture; nothing here touches a node. Main thread.
#include "model/interval.h"
#include "model/metric_value.h"
#include "ui_toolkit/affine_transform.h"
#include "ui_toolkit/geometry.h"

#include <cstdint>

namespace Audio { enum class TransportState : std::int32_t; }

namespace event_surface {

/// Where the camera looks: the zoom as the natural logarithm of content size
/// over lane-area size (0 shows the whole song, or all lanes), and a content
/// point (as a fraction of the content) shown at an anchor (as a fraction of
/// the lane area). `weight` is what is left of an animation towards a target.
struct CamParams
{
    double weight = 0;
    double log_zoom_x = 0;
    double log_zoom_y = 0;
    double focus_x = 0;
    double focus_y = 0;
    double anchor_x = 0;
    double anchor_y = 0;

    friend bool operator==(const CamParams&, const CamParams&) = default;
};

/// The lane area within the window's content view, in window points: left of
/// it the header column, above it the ruler.
inline constexpr double lane_area_left = 245;
inline constexpr double lane_area_top = 25;
kiv::trect<double> lane_area(kiv::tsize<double> content) noexcept;

/// What the camera frames: the song from `start` over `beats` beats, and the lanes.
struct song_extent_t
{
    double start = 0;
    double beats = 0;
    int lanes = 0;

    /// The length and lane count that the geometry divides by: a song without
    /// lanes or length is framed as one lane of one beat, so nothing divides by zero.
    double framed_beats() const noexcept { return beats > 0 ? beats : 1.0; }
    int framed_lanes() const noexcept { return lanes > 0 ? lanes : 1; }
};

/// The content point, in points, at the lane area's top-left corner, kept
/// within the content. `area` is the lane area's size.
kiv::tpoint<double> viewport_origin(const CamParams& camera, kiv::tsize<double> area) noexcept;

/// The map from surface coordinates (x a beat, y a lane position) to window points.
kiv::affine_transform surface_transform(const CamParams& camera, kiv::tsize<double> content,
                                        const song_extent_t& song) noexcept;

/// Share of the way to the target that the camera moves per frame.
inline constexpr double easing_fps_limited = 0.24;
inline constexpr double easing_full_rate = 0.12;
/// The animation ends once this little of it is left.
inline constexpr double easing_done_weight = 0.01;
/// Where across the lane area the play head is kept while the transport runs.
inline constexpr double play_head_anchor = 0.3333;

/// One frame of the camera's easing. While the transport runs
/// (`transport_state` not stopped) the target follows `play_position` (in beats
/// from the song start); when it has just started the target first takes the
/// zoom and vertical framing shown. While stopped the animation ends once its
/// weight is down to `easing_done_weight`, the camera then taking the target
/// exactly. `previous_state` is the state of the frame before, updated here.
void ease_camera(CamParams& camera, CamParams& target, Audio::TransportState transport_state,
                 Audio::TransportState& previous_state, double play_position, double song_beats,
                 bool fps_limited) noexcept;

/// Moves the viewport origin by (dx, dy) points, kept within the content, as
/// the auto-scroll of a drag does: at once, without animation. While the
/// transport runs only the vertical part is written, to the camera and the
/// target, since the horizontal camera follows the play head.
void pan_camera(CamParams& camera, CamParams& target, kiv::tsize<double> area, double dx, double dy,
                bool transport_running) noexcept;

/// The target of a scrollbar page in `direction` (> 0 forwards) along x
/// (`horizontal`) or y, from the scrollbar's position: 80 % of the visible extent.
CamParams page_target(const CamParams& camera, bool horizontal, double scrollbar_position, int direction) noexcept;

/// Grid steps, in beats: the fine step is one level below the grid level.
double fine_grid_step(const Score::TimeSignature& signature, const Score::MetricValue& value, int grid_level) noexcept;
double coarse_grid_step(const Score::TimeSignature& signature, const Score::MetricValue& value,
                        int grid_level) noexcept;

/// The grid level at which one fine step is 20 to 30 points wide in a lane
/// area `area_width` points wide: the search starts at ceil(log2 L + 1) and
/// coarsens, then refines. `current` when there is nothing to measure (no
/// width, no song length). Every search is bounded.
int grid_level_for(const Score::TimeSignature& signature, double song_beats, double area_width, double log_zoom_x,
                   int current) noexcept;

/// The upper zoom limits for a song: ln(1.1 × its beats) across and ln(its
/// lanes) down, taken at one beat and one lane at least.
kiv::tpoint<double> max_log_zoom_for(const song_extent_t& song) noexcept;

/// `value` kept in [lo, hi]: below lo it becomes lo, else above hi it becomes hi.
double clamp_log_zoom(double value, double lo, double hi) noexcept;

/// The target that shows a zoom about the caret: the caret's beat stays where
/// it is across the lane area (at an edge when it lies outside), and the
/// caret lane stays in view (its bottom at the area's bottom when it lay
/// below). Positions are window points under the current camera.
CamParams caret_zoom_target(const CamParams& camera, kiv::tpoint<double> log_zoom, const kiv::trect<double>& area,
                            double caret_x, double lane_top, double lane_bottom) noexcept;

/// The span that a pen drag from beat `start` with the pointer at beat
/// `pointer` previews: with `snap`, from the lower rounded down to the
/// higher rounded up on the step `grid`; else from the lower of the two, at
/// least one step long from the start.
qv::interval<double> pen_preview_span(double start, double pointer, double grid, bool snap) noexcept;

} // namespace event_surface
