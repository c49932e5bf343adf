#include "platform/gdk_keyboard_layout.h"

#include "platform/x_key_codes.h"

#include <gdk/gdk.h>

#include <memory>

namespace platform {

std::optional<std::string> gdk_keyboard_layout::key_text(kiv::key_code code) const
{
    const auto hardware_keycode = x_keycode_from(code);
    GdkDisplay* display = gdk_display_get_default();
    if (hardware_keycode == 0 || display == nullptr)
        return std::nullopt;
    guint keyval = 0;
    if (!gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), hardware_keycode,
                                             static_cast<GdkModifierType>(0), 0, &keyval, nullptr, nullptr, nullptr))
        return std::nullopt;
    // Dead keys and function keys have no character.
    const gunichar character = gdk_keyval_to_unicode(keyval);
    if (character == 0)
        return std::nullopt;
    char utf8[8] = {};
    const gint length = g_unichar_to_utf8(character, utf8);
    return std::string(utf8, static_cast<std::size_t>(length));
}

void use_desktop_keyboard_layout()
{
    kiv::set_keyboard_layout(std::make_shared<gdk_keyboard_layout>());
}

} // namespace platform
