#include "views/preference_button.h"

#include "ui_toolkit/text_button.h"
#include "views/view_colors.h"

#include <algorithm>

namespace views {

void dress_preference_button(kiv::text_button& button)
{
    const double l = tc.luminosity();
    const kiv::color light = tc.with_luminosity(std::max(1.5 * l, 1.0));
    const kiv::color dark = tc.with_luminosity(2.0 / 3.0 * l);
    button.corner_radius = 5;
    button.font_size = 14;
    button.border_width = 1;
    button.text_by_state = { tc, light, dark, dark };
    button.border_colors(tc, light, dark);
    button.fill_colors(kiv::colors::transparent, tc.with_alpha(0x1a), kiv::colors::transparent);
    button.apply_look(kiv::text_button::normal);
}

} // namespace views
