#include "arrangement/panel/delete_button.h"

#include "arrangement/panel/glyphs.h"
#include "ui_toolkit/text_button.h"

namespace event_surface {

kiv::text_button& add_delete_button(kiv::node& row, kiv::color pressed_colour)
{
    auto& button = row.add_child<kiv::text_button>();
    button.transform_mode = kiv::transform_mode::relative;
    button.icon(kiv::icon { glyph::remove });
    button.font_size = 14;
    button.corner_radius = 6.5;
    button.border_width = 0;
    button.fill_colors(kiv::colors::transparent, kiv::colors::dark_grey, kiv::colors::black);
    button.border_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    const kiv::color quiet = kiv::pressed_shade(kiv::colors::grey);
    button.text_colors(quiet, kiv::colors::red, kiv::hover_shade(pressed_colour));
    button.text_by_state[kiv::text_button::active] = kiv::pressed_shade(quiet);
    button.apply_look(kiv::text_button::normal);
    return button;
}

} // namespace event_surface
