// The Snap and Link buttons and the time-signature fields that the surface
// adds to the transport panel, and their handlers.
#include "application/document.h"
#include "arrangement/edit_mode_panel.h"
#include "arrangement/panel_look.h"
#include "arrangement/surface/surface_node.h"
#include "ui_toolkit/glyph_layout.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <sstream>

namespace event_surface {

namespace {

constexpr kiv::color base { 0xff657691u };

kiv::color dim() { return base.with_luminosity(0.85 * base.luminosity()); }
kiv::color bright() { return base.with_luminosity(1.425 * base.luminosity()); }
kiv::color highlight() { return base.with_luminosity(std::max(1.5 * base.luminosity(), 1.0)); }

std::optional<long> leading_number(const std::string& text)
{
    std::istringstream in(text);
    long value = 0;
    if (!(in >> value))
        return std::nullopt;
    return value;
}

/// The look both text toggles share; the hover and pressed labels follow the value.
void style_toggle(kiv::text_toggle_button& button, const std::string& text, double pixel)
{
    for (int i = 0; i < 4; ++i)
    {
        auto& label = button.label(i);
        label.text(text, false);
        label.alignment = 4;
        label.corner_radius = 3;
        label.fill_color = kiv::colors::transparent;
        label.glow = false;
        label.color = i == 0 ? dim() : bright();
        label.border_width = i == 0 ? 0 : pixel;
        label.border_color = i == 2 ? base.with_luminosity(1.0) : bright();
    }
}

void recolour_toggle(kiv::text_toggle_button& button, bool on)
{
    auto& hover = button.label(1);
    hover.color = hover.border_color = on ? bright() : dim();
    auto& pressed = button.label(2);
    pressed.color = pressed.border_color = on ? dim() : bright();
}

kiv::text_node& add_signature_field(kiv::node& panel, int value)
{
    auto& field = panel.add_child<kiv::text_node>();
    field.color = base;
    field.font("Ubuntu Regular").size(20);
    field.alignment = 4;
    field.editable = true;
    field.restrict_input = true;
    field.allowed_chars = "0123456789";
    field.selection_color = kiv::colors::qv_purple.with_alpha(0x66);
    field.text(std::to_string(value), false);
    static_cast<kiv::node&>(field).mouse_enter = [&field](const kiv::event& e) {
        field.color = highlight();
        e.handled = true;
    };
    static_cast<kiv::node&>(field).mouse_exit = [&field](const kiv::event&) { field.color = base; };
    static_cast<kiv::node&>(field).lose_focus = [](kiv::node& n) { static_cast<kiv::text_node&>(n).color = base; };
    return field;
}

} // namespace

std::optional<int> typed_numerator(const std::string& text, int numerator)
{
    const long b = leading_number(text).value_or(-1);
    if (b <= 0 || b > 16 || b == numerator)
        return std::nullopt;
    return static_cast<int>(b);
}

std::optional<int> typed_denominator(const std::string& text, int denominator)
{
    const long b = leading_number(text).value_or(denominator);
    if ((b != 4 && b != 8) || b == denominator)
        return std::nullopt;
    return static_cast<int>(b);
}

void snap_changed(surface_node& surface, bool on)
{
    surface.snap_to_grid(on);
    if (auto* button = surface.snap_button())
        recolour_toggle(*button, on);
}

void surface_node::createTransportUIs(kiv::node& panel)
{
    const double pixel = panel_look::device_pixel(*stage_ptr);

    auto& snap = panel.add_child<kiv::text_toggle_button>();
    style_toggle(snap, "Snap", pixel);
    snap_button_ = &snap;
    snap.on_toggle = [this](bool on) { snap_changed(*this, on); };
    snap.set_active_silently(snap_to_grid_);
    snap_changed(*this, snap_to_grid_);
    snap.switch_to(snap_to_grid_ ? 3 : 0);

    auto& link = panel.add_child<kiv::text_toggle_button>();
    style_toggle(link, "Link", pixel);
    link.on_toggle = [&link](bool on) { recolour_toggle(link, on); };
    link.visible = false;
    link.interactive_flag = false;

    auto& numerator = add_signature_field(panel, document_.numerator.load());
    auto& denominator = add_signature_field(panel, document_.denominator.load());

    auto& bar = panel.add_child<kiv::node>();
    bar.fill_color = base;
    bar.interactive_flag = false;

    numerator.on_text_changed = [this, &numerator, &denominator] {
        const int n = document_.numerator.load();
        if (const auto b = typed_numerator(numerator.text_value, n))
        {
            document_.numerator.store(*b);
            denominator.color = highlight();
            denominator.edit();
            update_grid();
            numerator.text(std::to_string(*b), false);
        }
        else
            numerator.text(std::to_string(n), false);
        numerator.color = base;
    };
    denominator.on_text_changed = [this, &denominator] {
        const int d = document_.denominator.load();
        if (const auto b = typed_denominator(denominator.text_value, d))
        {
            document_.denominator.store(*b);
            update_grid();
            denominator.text(std::to_string(*b), false);
        }
        else
            denominator.text(std::to_string(d), false);
        denominator.color = base;
    };

    const auto* font = stage_ptr->font_library.find_font("Ubuntu Regular");
    double w888 = 0, lh = 0;
    if (font != nullptr)
    {
        std::vector<kiv::font::glyph_descr> glyphs;
        kiv::font::inplace::glyph_descrs(glyphs, "888", *font, 20, 1, 1);
        w888 = kiv::font::run_width(glyphs);
        lh = 20 * font->line_height();
    }
    static_cast<kiv::node&>(denominator).update = [&panel, &numerator, &bar, &snap, &link, w888, lh, font](kiv::node& d) {
        const auto p = panel.bounds();
        numerator.set_bounds({ p.x + p.w - 265 - w888, p.y + 10, w888, lh });
        const auto placed = numerator.bounds();
        const double y2 = placed.y + placed.h;
        double tw = 0;
        if (font != nullptr)
        {
            static std::vector<kiv::font::glyph_descr> glyphs;
            kiv::font::inplace::glyph_descrs(glyphs, numerator.text_value, *font, 20, 1, 1);
            tw = kiv::font::run_width(glyphs);
        }
        bar.set_bounds({ placed.x + (w888 - tw) / 2, y2, tw, 1 });
        d.set_bounds({ placed.x, y2, w888, lh });
        link.set_bounds({ p.x + 75, p.y + 10, 55, 20 });
        snap.set_bounds({ p.x + 139, p.y + 10, 55, 20 });
    };
}

} // namespace event_surface
