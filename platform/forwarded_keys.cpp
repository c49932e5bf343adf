#include "platform/forwarded_keys.h"

#include "platform/x_key_codes.h"

#include <gdk/gdk.h>

#include <algorithm>

namespace platform {

namespace {

std::uint32_t gdk_state_from_juce(const juce::ModifierKeys& m) noexcept
{
    std::uint32_t state = 0;
    if (m.isShiftDown())
        state |= GDK_SHIFT_MASK;
    if (m.isCtrlDown())
        state |= GDK_CONTROL_MASK;
    if (m.isAltDown())
        state |= GDK_MOD1_MASK;
    return state;
}

} // namespace

std::uint32_t keysym_from_juce(int code) noexcept
{
    // The library's key codes for keys off the character block: the low byte of
    // their X symbol, with this bit for all but Tab, Return, Escape and Backspace.
    constexpr int extended = 0x10000000;
    if (code <= 0)
        return 0;
    if ((code & extended) != 0 || code < 0x20)
        return 0xff00u | static_cast<std::uint32_t>(code & 0xff);
    if (code >= 'A' && code <= 'Z')
        return static_cast<std::uint32_t>(code - 'A' + 'a');
    if (code < 0x100)
        return static_cast<std::uint32_t>(code);
    return 0x01000000u | static_cast<std::uint32_t>(code);
}

std::uint32_t modifiers_from_juce(const juce::ModifierKeys& m) noexcept
{
    return modifiers_from_gdk(gdk_state_from_juce(m));
}

forwarded_keys::forwarded_keys(std::function<void(const kiv::event&)> route) : route_(std::move(route)) {}

void forwarded_keys::key_pressed(const juce::KeyPress& key, kiv::tpoint<double> pointer)
{
    gdk_key_input input;
    input.press = true;
    input.keyval = keysym_from_juce(key.getKeyCode());
    input.hardware_keycode = x_keycode_of_keysym(input.keyval);
    input.state = gdk_state_from_juce(key.getModifiers());
    input.pointer = pointer;
    if (input.keyval == 0)
        return;
    const auto already = std::find_if(held_.begin(), held_.end(),
                                      [&](const held& h) { return h.juce_key_code == key.getKeyCode(); });
    if (already == held_.end())
        held_.push_back({ key.getKeyCode(), input });
    if (const auto e = translator_.translate(input))
        route_(*e);
}

void forwarded_keys::key_state_changed(kiv::tpoint<double> pointer)
{
    for (auto it = held_.begin(); it != held_.end();)
    {
        if (is_down(it->juce_key_code))
        {
            ++it;
            continue;
        }
        gdk_key_input release = it->input;
        release.press = false;
        release.pointer = pointer;
        it = held_.erase(it);
        if (const auto e = translator_.translate(release))
            route_(*e);
    }
}

void forwarded_keys::modifiers_changed(const juce::ModifierKeys& modifiers, kiv::tpoint<double> pointer)
{
    const std::uint32_t bits = modifiers_from_juce(modifiers);
    if (bits == modifier_bits_)
        return;
    const std::uint32_t changed = bits ^ modifier_bits_;
    modifier_bits_ = bits;
    kiv::event e;
    e.type = kiv::event_type::flags_changed;
    e.modifiers = bits;
    e.position = pointer;
    namespace m = kiv::modifier;
    e.key_code = (changed & m::command) ? kiv::key_code::command
                 : (changed & m::option) ? kiv::key_code::option
                                          : kiv::key_code::shift;
    route_(e);
}

} // namespace platform
