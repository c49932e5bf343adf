#include "platform/key_translation.h"

#include "platform/x_key_codes.h"
#include "ui_toolkit/key_code_map.h"

#include <gdk/gdk.h>

#include <algorithm>

namespace platform {
namespace {

using kiv::key_code;

struct modifier_key
{
    key_code code;
    std::uint32_t bit;
};

// Modifier keys are known by their key symbol, not their position, so that a
// layout that puts Ctrl on the Caps Lock key is honoured.
std::optional<modifier_key> modifier_of(std::uint32_t keyval) noexcept
{
    namespace m = kiv::modifier;
    switch (keyval)
    {
    case GDK_KEY_Shift_L: return modifier_key { key_code::shift, m::shift };
    case GDK_KEY_Shift_R: return modifier_key { key_code::right_shift, m::shift };
    case GDK_KEY_Control_L: return modifier_key { key_code::command, m::command };
    case GDK_KEY_Control_R: return modifier_key { key_code::right_command, m::command };
    case GDK_KEY_Alt_L: return modifier_key { key_code::option, m::option };
    case GDK_KEY_Alt_R: return modifier_key { key_code::right_option, m::option };
    case GDK_KEY_Super_L: return modifier_key { key_code::control, m::control };
    case GDK_KEY_Super_R: return modifier_key { key_code::right_control, m::control };
    case GDK_KEY_Caps_Lock: return modifier_key { key_code::caps_lock, m::caps_lock };
    default: return std::nullopt;
    }
}

// A key the position table does not place (xdotool types characters outside
// the layout on spare key codes) is placed by its letter or digit.
key_code position_of(std::uint32_t hardware_keycode, std::uint32_t keyval)
{
    const auto code = key_code_from_x(hardware_keycode);
    if (code != key_code::unknown)
        return code;
    const auto lower = gdk_keyval_to_lower(keyval);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))
        return kiv::key_code_map().right.at(std::string(1, static_cast<char>(lower)));
    return key_code::unknown;
}

} // namespace

std::uint32_t modifiers_from_gdk(std::uint32_t gdk_state) noexcept
{
    namespace m = kiv::modifier;
    std::uint32_t bits = 0;
    if (gdk_state & GDK_LOCK_MASK)
        bits |= m::caps_lock;
    if (gdk_state & GDK_SHIFT_MASK)
        bits |= m::shift;
    if (gdk_state & GDK_CONTROL_MASK)
        bits |= m::command;
    if (gdk_state & GDK_MOD1_MASK)
        bits |= m::option;
    // X reports Super as Mod4; GDK adds its virtual Super bit only on request.
    if (gdk_state & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        bits |= m::control;
    return bits;
}

std::optional<kiv::event> key_translator::translate(const gdk_key_input& input)
{
    kiv::event e;
    e.position = input.pointer;
    e.modifiers = modifiers_from_gdk(input.state);
    e.desktop_key = { input.hardware_keycode, input.state, input.group };
    held_key* held = find_(input.hardware_keycode);
    const auto modifier = modifier_of(input.keyval);

    if (modifier)
    {
        e.type = kiv::event_type::flags_changed;
        e.key_code = modifier->code;
        if (input.press)
        {
            if (held != nullptr)
                return std::nullopt;
            held_.push_back({ input.hardware_keycode, modifier->bit, (e.modifiers & modifier->bit) != 0 });
            e.modifiers |= modifier->bit;
        }
        else
        {
            // Caps Lock locks on its first press and unlocks on the release
            // that follows a press made while it was locked.
            const bool is_lock = modifier->bit == kiv::modifier::caps_lock;
            const bool clears = is_lock ? held != nullptr && held->lock_was_on
                                        : !other_key_holds_(modifier->bit, input.hardware_keycode);
            if (clears)
                e.modifiers &= ~modifier->bit;
            std::erase_if(held_, [&](const held_key& k) { return k.hardware_keycode == input.hardware_keycode; });
        }
        return e;
    }

    e.type = input.press ? kiv::event_type::key_down : kiv::event_type::key_up;
    e.key_code = position_of(input.hardware_keycode, input.keyval);
    e.character = gdk_keyval_to_unicode(input.keyval);
    if (input.press)
    {
        e.repeat = held != nullptr;
        if (held == nullptr)
            held_.push_back({ input.hardware_keycode, 0, false });
    }
    else
        std::erase_if(held_, [&](const held_key& k) { return k.hardware_keycode == input.hardware_keycode; });
    return e;
}

void key_translator::reset() noexcept
{
    held_.clear();
}

key_translator::held_key* key_translator::find_(std::uint32_t hardware_keycode) noexcept
{
    const auto found = std::find_if(held_.begin(), held_.end(),
                                    [&](const held_key& k) { return k.hardware_keycode == hardware_keycode; });
    return found != held_.end() ? &*found : nullptr;
}

bool key_translator::other_key_holds_(std::uint32_t modifier_bit, std::uint32_t hardware_keycode) const noexcept
{
    return std::any_of(held_.begin(), held_.end(), [&](const held_key& k) {
        return k.modifier_bit == modifier_bit && k.hardware_keycode != hardware_keycode;
    });
}

} // namespace platform
