#include "platform/gdk_keyboard_layout.h"

#include "platform/x_key_codes.h"
#include "ui_toolkit/event.h"

#include <gdk/gdk.h>

#include <memory>

namespace platform {
namespace {

struct dead_key
{
    guint keyval;
    gunichar spacing;
    gunichar combining;
};

// The dead keys of the layouts in common use, with the mark each shows on its
// own and the combining mark it adds to the next letter.
constexpr dead_key dead_keys[] = {
    { GDK_KEY_dead_grave, 0x0060, 0x0300 },      { GDK_KEY_dead_acute, 0x00B4, 0x0301 },
    { GDK_KEY_dead_circumflex, 0x005E, 0x0302 }, { GDK_KEY_dead_tilde, 0x007E, 0x0303 },
    { GDK_KEY_dead_macron, 0x00AF, 0x0304 },     { GDK_KEY_dead_breve, 0x02D8, 0x0306 },
    { GDK_KEY_dead_abovedot, 0x02D9, 0x0307 },   { GDK_KEY_dead_diaeresis, 0x00A8, 0x0308 },
    { GDK_KEY_dead_abovering, 0x02DA, 0x030A },  { GDK_KEY_dead_doubleacute, 0x02DD, 0x030B },
    { GDK_KEY_dead_caron, 0x02C7, 0x030C },      { GDK_KEY_dead_cedilla, 0x00B8, 0x0327 },
    { GDK_KEY_dead_ogonek, 0x02DB, 0x0328 },
};

const dead_key* dead_key_of(guint keyval)
{
    for (const auto& d : dead_keys)
        if (d.keyval == keyval)
            return &d;
    return nullptr;
}

std::string utf8(gunichar c)
{
    if (c == 0)
        return {};
    char buffer[8] = {};
    const gint length = g_unichar_to_utf8(c, buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

// The letter with the dead key's mark, when Unicode has it as one character.
std::string composed(const dead_key& dead, const std::string& base)
{
    const std::string decomposed = base + utf8(dead.combining);
    gchar* normal = g_utf8_normalize(decomposed.c_str(), static_cast<gssize>(decomposed.size()), G_NORMALIZE_NFC);
    std::string result;
    if (normal != nullptr && g_utf8_strlen(normal, -1) == 1)
        result = normal;
    g_free(normal);
    return result;
}

/// What the keymap types for a hardware key in a state and group, with the
/// dead-key state carried from key to key.
std::string typed_by(std::uint32_t hardware_keycode, std::uint32_t state, std::uint32_t group,
                     std::uint32_t& dead_key_state)
{
    GdkDisplay* display = gdk_display_get_default();
    if (hardware_keycode == 0 || display == nullptr)
        return {};
    guint keyval = 0;
    if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), hardware_keycode,
                                             static_cast<GdkModifierType>(state), static_cast<gint>(group), &keyval,
                                             nullptr, nullptr, nullptr))
        return {};

    const dead_key* pending = dead_key_of(dead_key_state);
    if (const dead_key* dead = dead_key_of(keyval))
    {
        if (pending == nullptr)
        {
            dead_key_state = keyval;
            return {};
        }
        // A second dead key shows the first one's mark.
        dead_key_state = 0;
        return utf8(pending->spacing);
    }

    const std::string typed = utf8(gdk_keyval_to_unicode(keyval));
    if (pending == nullptr)
        return typed;
    dead_key_state = 0;
    if (typed == " ")
        return utf8(pending->spacing);
    if (auto letter = composed(*pending, typed); !letter.empty())
        return letter;
    return utf8(pending->spacing) + typed;
}

} // namespace

std::string gdk_keyboard_layout::translate(kiv::key_code code, std::uint32_t modifiers,
                                           std::uint32_t& dead_key_state) const
{
    std::uint32_t state = 0;
    if (modifiers & kiv::modifier::shift)
        state |= GDK_SHIFT_MASK;
    if (modifiers & kiv::modifier::caps_lock)
        state |= GDK_LOCK_MASK;
    return typed_by(x_keycode_from(code), state, 0, dead_key_state);
}

std::string gdk_keyboard_layout::translate_event(const kiv::event& e, std::uint32_t& dead_key_state) const
{
    if (e.desktop_key.keycode == 0)
        return keyboard_layout::translate_event(e, dead_key_state);
    return typed_by(e.desktop_key.keycode, e.desktop_key.state, e.desktop_key.group, dead_key_state);
}

std::string gdk_keyboard_layout::spacing_mark(std::uint32_t dead_key_state) const
{
    const dead_key* pending = dead_key_of(dead_key_state);
    return pending != nullptr ? utf8(pending->spacing) : std::string();
}

void use_desktop_keyboard_layout()
{
    kiv::install_keyboard_layout(std::make_shared<gdk_keyboard_layout>());
}

} // namespace platform
