#include "views/back_button.h"

#include "ui_toolkit/text_button.h"

namespace views {

kiv::text_button& make_back_button(kiv::node& parent, kiv::color pressed)
{
    auto& button = parent.add_child<kiv::text_button>();
    const kiv::color c0 = kiv::hsva(kiv::colors::vantor_blue.hue(), 0.2, 0.7, 1.0);
    const kiv::color c1 = kiv::pressed_shade(c0);
    const kiv::color c2 = kiv::pressed_shade(c1);
    button.border_width = 1;
    button.border_colors(c2, c0, pressed);
    button.text_by_state = { c0, c0, c2, c1 };
    button.fill_colors(kiv::colors::vantor_blue.with_alpha(0x13), kiv::colors::vantor_blue.with_alpha(0x26), pressed);
    button.corner_radius = 7.5;
    button.font_size = 20;
    button.icon(kiv::icon(0xE5C4));
    button.apply_look(kiv::text_button::normal);
    return button;
}

} // namespace views
