#pragma once
// The input of the stage's content view: GDK's button, motion, scroll,
// touchpad, key, focus and drop events on the GL area become the toolkit's
// events and go to the stage's router. Main thread.
#include "platform/key_translation.h"
#include "platform/scroll_phases.h"
#include "ui_toolkit/event.h"

#include <cstdint>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace kiv {
class stage;
}

namespace platform {

/// Connects to the GL area's input signals for its lifetime.
class stage_view_input
{
public:
    /// Call before the area is realized: it asks for the events it needs.
    stage_view_input(kiv::stage& stage, GtkWidget* area);
    ~stage_view_input();
    stage_view_input(const stage_view_input&) = delete;
    stage_view_input& operator=(const stage_view_input&) = delete;

    /// Routes one event to the stage; exceptions end at the stage's handler.
    bool route(const kiv::event& e) noexcept;

private:
    friend struct view_input_callbacks;

    kiv::stage& stage;
    GtkWidget* area;
    key_translator keys;
    scroll_phaser scrolls;
    /// Where the pointer was last seen, for key events, which carry no position.
    kiv::tpoint<double> pointer {};
    /// Counts presses in quick succession at one place into a click count.
    std::uint32_t last_press_time = 0;
    int last_press_button = -1;
    kiv::tpoint<double> last_press_position {};
    std::uint8_t click_count = 0;
    /// A file drag is over the view (it has had its drag_enter).
    bool drag_inside = false;
    /// The idle source that reports a drag leaving, unless a drop follows it.
    unsigned pending_drag_exit = 0;
    unsigned scroll_timer = 0;
    double pinch_scale = 1;
    kiv::tpoint<double> swipe_sum {};
    std::vector<unsigned long> handlers_;
};

} // namespace platform
