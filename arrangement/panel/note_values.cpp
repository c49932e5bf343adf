#include "arrangement/panel/note_values.h"

#include "arrangement/panel/texts.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"

#include <cmath>

namespace event_surface {

void make_note_value_panel(kiv::stage& stage, kiv::tpoint<double> at, kiv::color color,
                           std::function<void(const Score::MetricValue&)> chosen)
{
    // The stage's own popup background, undimmed: dimming the window is the learn prompt's alone.
    auto backdrop = stage.make_popup();
    auto& panel = backdrop->add_child<kiv::node>();
    panel.transform_mode = kiv::transform_mode::absolute;
    panel.set_bounds({ at.x, at.y, note_panel_width, note_panel_height });
    panel.corner_radius = 10;
    panel.border_color = color;
    panel.border_width = 1.0 / stage.backing_scale_factor();
    const auto fifth = [](std::uint8_t channel) { return std::lround(channel * 0.2); };
    panel.fill_color = kiv::color((0xecu << 24) | (std::uint32_t(fifth(color.red())) << 16)
                                  | (std::uint32_t(fifth(color.green())) << 8) | std::uint32_t(fifth(color.blue())));

    const double cw = note_panel_width / 3, ch = note_panel_height / 5;
    std::weak_ptr<kiv::popup_background> weak = backdrop;
    const auto cell = [&](const Score::MetricValue& value, kiv::trect<double> r) {
        auto& b = panel.add_child<kiv::text_button>();
        b.transform_mode = kiv::transform_mode::absolute;
        b.set_bounds({ at.x + r.x, at.y + r.y, r.w, r.h });
        b.label = value.text();
        b.font_size = 12;
        b.corner_radius = 10;
        b.fill_colors(kiv::colors::transparent, kiv::colors::transparent, color);
        b.border_colors(kiv::colors::transparent, color, color);
        b.text_colors(color, kiv::hover_shade(color), kiv::colors::black);
        b.border_width = 0;
        b.apply_look(kiv::text_button::normal);
        b.mouse_enter([&b](const kiv::event&) { b.border_width = 0.5; });
        b.mouse_exit([&b](const kiv::event&) { b.border_width = 0; });
        b.on_click = [chosen, value, weak] {
            chosen(value);
            if (auto popup = weak.lock())
                popup->close();
        };
    };
    cell(Score::MetricValue::off(), { 0, 0, note_panel_width, ch });
    for (std::size_t r = 0; r < note_value_grid.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            cell(note_value_grid[r][c], { c * cw, (r + 1) * ch, cw, ch });
}

} // namespace event_surface
