#pragma once
// The stage's window on the desktop: a GtkWindow whose content is a GtkGLArea
// with a 3.2 core context. The GL area's frame clock drives the frame loop
// (one frame per refresh, every second one while the frame-rate limit is on);
// its size reaches the stage's layout; files dropped on it reach the node
// under the drop as a list of paths; the system clipboard serves the stage.
// Main thread only.
#include "ui_toolkit/stage_impl.h"

#include <cstdint>
#include <memory>

namespace kiv {
class stage;
}

namespace platform {

/// The frame counts of a window, for tests.
struct frame_loop_counts
{
    std::uint64_t ticks = 0;
    std::uint64_t frames = 0;
};

/// Opens the stage's window, 1024 x 768 points centred on the monitor's work
/// area and at least 640 x 480, and starts its frame loop. Installs the system
/// clipboard on the stage.
std::unique_ptr<kiv::stage_window> open_stage_window(kiv::stage& stage);

/// The counts of the stage's window; zero without one.
frame_loop_counts frame_counts(const kiv::stage& stage);

/// The window's native handle (a GtkWindow*), for tests and the application.
void* native_window(const kiv::stage& stage);

/// The GL area (a GtkWidget*) that shows the stage; null without a window.
void* content_view(const kiv::stage& stage);

/// The window's menu bar (a GtkMenuBar*), hidden while it has no entries; null
/// without a window.
void* menu_bar(const kiv::stage& stage);

/// Resizes the window's content to that many points.
void resize_content(const kiv::stage& stage, int width, int height);

} // namespace platform
