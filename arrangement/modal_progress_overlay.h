#pragma once
// A modal box with a progress bar and a label over the whole window while
// long work runs on worker threads; it fades out and goes when the work is
// done. Main thread.
#include "ui_toolkit/geometry.h"

#include <string>

namespace kiv {
class node;
class progress_bar;
} // namespace kiv

namespace event_surface {

/// The overlay's z-index.
inline constexpr double modal_progress_z = 100100;

/// The overlay under `root` (the stage's root node); the caller adds the
/// operations to the returned bar and starts it.
kiv::progress_bar& create_modal_progress_bar(kiv::node& root, const std::string& label);

struct progress_overlay_bounds_t
{
    kiv::trect<double> overlay, box, bar, label;
};
/// The box centred horizontally with its centre at 40 percent of the height.
progress_overlay_bounds_t progress_overlay_bounds(kiv::tsize<double> content);

} // namespace event_surface
