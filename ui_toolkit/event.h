#pragma once
// The one record every input becomes before it reaches the router and the
// nodes: mouse, gesture, key and drag-and-drop events alike. Main thread.
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/key_code.h"

#include <cstdint>

namespace kiv {

enum class event_type : std::int32_t {
    none = 0,
    mouse_click = 2,
    mouse_double_click = 3,
    mouse_down = 4,
    mouse_drag = 5,
    mouse_enter = 6,
    mouse_exit = 7,
    mouse_move = 8,
    mouse_up = 9,
    mouse_scroll = 10,
    mouse_magnify = 11,
    mouse_swipe = 12,
    mouse_rotate = 13,
    hover_enter = 14,
    hover_exit = 15,
    key_down = 16,
    key_up = 17,
    flags_changed = 18,
    drag_enter = 19,
    drag_exit = 20,
    drag_move = 21,
    drag_drop = 23,
    drag_done = 24,
    drag_cancel = 25,
};

enum class event_phase : std::int32_t {
    none = 0,
    began = 1,
    momentum_began = 2,
    momentum = 3,
    momentum_ended = 4,
    changed = 5,
    ended = 6,
    cancelled = 7,
    may_begin = 8,
};

/// Modifier flags of an event, as bits of `event::modifiers`. Command is the
/// Ctrl key here, Option the Alt key and Control the Super key.
namespace modifier {
inline constexpr std::uint32_t caps_lock = 0x10000;
inline constexpr std::uint32_t shift = 0x20000;
inline constexpr std::uint32_t control = 0x40000;
inline constexpr std::uint32_t option = 0x80000;
inline constexpr std::uint32_t command = 0x100000;
inline constexpr std::uint32_t numeric_pad = 0x200000;
inline constexpr std::uint32_t help = 0x400000;
inline constexpr std::uint32_t function = 0x800000;
} // namespace modifier

/// True for the pointer kinds (2 to 15 and the drag-and-drop kinds but drag_done).
constexpr bool is_pointer_event(event_type type) noexcept
{
    const auto v = static_cast<std::int32_t>(type);
    return (v >= 2 && v <= 15) || (v >= 19 && v <= 26 && v != 24);
}

/// True for key_down, key_up and flags_changed.
constexpr bool is_key_event(event_type type) noexcept
{
    const auto v = static_cast<std::int32_t>(type);
    return v >= 16 && v <= 18;
}

/// What the desktop reported of a key event, for its keyboard layout to
/// translate with: the hardware key code (0 for an event made elsewhere), the
/// whole modifier state (the third-level key AltGr included, which has no
/// modifier flag) and the layout group.
struct desktop_key
{
    std::uint32_t keycode = 0;
    std::uint32_t state = 0;
    std::uint32_t group = 0;
    friend bool operator==(const desktop_key&, const desktop_key&) = default;
};

struct event
{
    event_type type = event_type::none;
    event_phase phase = event_phase::began;
    std::uint32_t modifiers = 0;
    kiv::key_code key_code = kiv::key_code::escape;
    /// First code point typed by a key down or up; 0 otherwise.
    std::uint32_t character = 0;
    tpoint<double> position {};
    /// Scroll amount, or swipe direction.
    tpoint<double> delta {};
    /// A scroll step of a mouse wheel (a notch, or a mouse's smooth wheel), as
    /// the desktop's device and direction tell; false for trackpad scrolling.
    /// Wheel steps come wrapped in gesture phases, but move by their delta.
    bool wheel = false;
    int button = 0;
    bool repeat = false;
    std::uint8_t click_count = 0;
    /// Key events from the desktop only.
    kiv::desktop_key desktop_key {};
    /// Magnification, or rotation in degrees.
    double value = 0;
    /// Set by the hook that consumes the event.
    mutable bool handled = false;

    static const event null;
};

inline const event event::null {};

} // namespace kiv
