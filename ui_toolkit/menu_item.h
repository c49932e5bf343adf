#pragma once
// A user command: at once an entry of context and main menus and a keyboard
// shortcut (its gesture expression). What it does is its handler: a plain
// action, an action taking an integer, or a step of a continuous gesture.
// Plain values, main thread.
#include "ui_toolkit/event.h"
#include "ui_toolkit/image.h"

#include <boost/any.hpp>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kiv {

namespace handler {

/// The value stepped through a gesture-step handler.
struct state
{
    /// 0 no (ended without completing or cancelled), 1 in progress, 2 done.
    int kind = 0;
    /// The recogniser's step counter.
    int step = 0;
    /// The recogniser's repetition counter for a repeated gesture.
    int repeat = 0;
    /// The identifier the matching state machine reports; -2 for a direct choice.
    int value = 0;
    /// The event that completed the step, or the one that chose the item.
    kiv::event event;
    /// The handler's own data, handed back on every later step of the same gesture.
    boost::any payload;
};

} // namespace handler

using plain_action = std::function<void()>;
using integer_action = std::function<void(int)>;
using gesture_step = std::function<handler::state(handler::state)>;

class handler_t : public std::variant<plain_action, integer_action, gesture_step>
{
public:
    /// An action that does nothing.
    handler_t();
    using variant::variant;

    /// Chooses the item directly, as a menu does: a plain action with no argument,
    /// an integer action with -2, a gesture step with a done state {2, 0, 0, -2},
    /// the event (click count 0) and no payload. An empty callable throws
    /// std::bad_function_call; a valueless handler std::bad_variant_access.
    void invoke(kiv::event e) const;
};

using menu_icon_t = std::variant<std::monostate, image, kiv::icon>;

struct menu_item_t
{
    menu_item_t(std::string text, std::string gesture, menu_icon_t icon, plain_action action,
                bool enabled = true, bool checked = false);
    menu_item_t(std::string text, std::string gesture, menu_icon_t icon, integer_action action,
                bool enabled = true, bool checked = false);
    menu_item_t(std::string text, std::string gesture, menu_icon_t icon, gesture_step action,
                bool enabled = true, bool checked = false);
    /// A submenu entry: no gesture, no icon, an action that does nothing.
    menu_item_t(std::string text, std::vector<menu_item_t> children);

    /// The label; "--" makes a separator line in native menus.
    std::string text;
    /// Shortcut expression; empty for none.
    std::string gesture;
    menu_icon_t icon;
    handler_t handler;
    std::vector<menu_item_t> children;
    bool enabled = true;
    bool checked = false;
    /// Tag of the item's native menu entry; -1 until placed in one.
    int id = -1;
    /// Shown in place of the gesture's description in native menus.
    std::optional<std::string> shortcut_override;
};

/// The separator item: text "--", no gesture, no icon, an integer action that does nothing.
extern const menu_item_t menu_separator;

/// True when the item's text is exactly the separator's.
bool is_separator(const menu_item_t& item) noexcept;

} // namespace kiv
