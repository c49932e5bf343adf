#pragma once
// The time grid behind the lanes (shaded bands, a line atop every lane row,
// fine and coarse beat lines) and the bar-number ruler above and below the
// lane area, as render passes made every frame from the surface's camera,
// grid level and song. The pure parts take plain values, so that what is
// drawn can be checked without a window. Main thread.
#include "model/metric_value.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/dyn_arena.h"
#include "ui_toolkit/render_pass.h"

#include <functional>
#include <string_view>

namespace event_surface {

class arrangement_view;

/// What the grid is drawn from: the surface's map x = a·beat + e,
/// y = d·lane + f (b and c are 0 for the surface), its viewport origin, its
/// grid level, the window's content size and the song.
struct grid_view_t
{
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    double ox = 0, oy = 0;
    int level = 0;
    double width = 0, height = 0;
    Score::TimeSignature signature;
    double start_beats = 0, end_beats = 0;
    /// One device pixel in points (1 over the backing scale factor).
    double device_pixel = 1;
};

struct grid_rect_t
{
    float x, y, w, h;
    kiv::color color;
};

/// The background's rectangles in drawing order; `note_value(k)` is the grid
/// note value of lane k (clamped by the caller's lanes), `lanes` their count.
void for_each_background_rect(const grid_view_t& view, int lanes,
                              const std::function<Score::MetricValue(int)>& note_value,
                              const std::function<void(const grid_rect_t&)>& out);

struct ruler_label_t
{
    /// The bar, bar.beat or bar.beat.step text.
    std::string_view text;
    double size;
    /// The label line's x in window points.
    double line_x;
};

/// The ruler's labels from left to right, none outside the song's span.
void for_each_ruler_label(const grid_view_t& view, const std::function<void(const ruler_label_t&)>& out);

namespace background {

kiv::render::pass_list gpu_render_background(arrangement_view& view, kiv::dyn_arena& arena);
kiv::render::pass_list gpu_render_bar_numbers(arrangement_view& view, kiv::dyn_arena& arena);

/// The surface's grid values as the two functions read them.
grid_view_t read_grid_view(arrangement_view& view);

} // namespace background

} // namespace event_surface
