#pragma once
// The modal progress overlay of long song operations (loop import): a dim
// full-window cover at z 100100 with a box holding a progress bar and its
// message; the bar fades the cover out and removes it once its work is done.
// Main thread.
#include <string>

namespace kiv {
class node;
class progress_bar;
} // namespace kiv

namespace event_surface {

/// The cover's z-index.
inline constexpr double modal_progress_z = 100100;

/// Adds the overlay to `parent` (the stage's root) and returns its bar, to
/// which the work is added before it is started.
kiv::progress_bar& create_modal_progress_bar(kiv::node& parent, const std::string& message);

} // namespace event_surface
