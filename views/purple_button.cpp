#include "views/purple_button.h"

#include "ui_toolkit/text_button.h"
#include "views/view_colors.h"

namespace views {

kiv::text_button& make_purple_button(kiv::node& parent)
{
    const kiv::color purple = kiv::colors::qv_purple;
    const auto light = kiv::hover_shade;
    const auto dark = kiv::pressed_shade;
    auto& button = parent.add_child<kiv::text_button>();
    button.border_width = 2.5;
    button.border_colors(purple, purple.with_luminosity(1.0), bg_color());
    button.text_by_state = { purple, light(purple), dark(dark(purple)), dark(purple) };
    button.apply_look(button.state);
    button.fill_colors(bg_color(), purple.with_alpha(0x4d), bg_color());
    button.glow_colors(light(purple).with_alpha(0x66), purple, dark(purple).with_alpha(0x99));
    button.glow_thickness_by_state = { 20, 25, 15, 0 };
    button.glow = true;
    button.font_size = 24;
    button.corner_radius = 50;
    button.font("Audiowide Regular");
    return button;
}

} // namespace views
