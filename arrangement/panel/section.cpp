#include "arrangement/panel/section.h"

#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"

#include <algorithm>

namespace event_surface {

namespace {

constexpr kiv::icon add_glyph { 0xE148 };

} // namespace

kiv::color section_title_color(kiv::color section)
{
    return kiv::hsva(section.hue(), 0.2, 0.5, 1.0);
}

labeled_section::labeled_section(kiv::stage& stage, kiv::node* parent, std::string title_text, kiv::color section_color)
    : fluent_node_base(stage, parent), colour(section_color)
{
    const kiv::color c = section_title_color(section_color);
    transform_mode = kiv::transform_mode::relative;
    fill_color = kiv::colors::transparent;
    border_color = kiv::colors::transparent;

    inner = &add_child<kiv::node>();
    inner->transform_mode = kiv::transform_mode::relative;
    inner->fill_color = kiv::colors::transparent;
    inner->bounds_changed = [this](kiv::node& in) {
        const double w = stored_bounds.w;
        const double h = in.stored_bounds.h;
        for (auto& row : in.children)
        {
            const auto b = row->stored_bounds;
            row->set_bounds({ b.x, b.y, w, std::max(b.h, 1.0) });
        }
        this->title().set_bounds({ 0, 0, w, title_height });
        auto& add = add_button();
        add.set_bounds({ w - 22, 1, add.stored_bounds.w, add.stored_bounds.h });
        separator().set_bounds({ 0, h + 32, w, 0.5 });
        stored_bounds = { stored_bounds.x, stored_bounds.y, w, h };
    };

    auto& t = add_child<kiv::text_node>();
    t.transform_mode = kiv::transform_mode::relative;
    t.text(title_text, false);
    t.font_size = 14;
    t.color = c;
    t.alignment = 0;
    t.fill_color = kiv::colors::transparent;
    t.interactive_flag = false;

    auto& add = add_child<kiv::text_button>();
    add.transform_mode = kiv::transform_mode::relative;
    add.icon(add_glyph);
    add.font_size = 18;
    add.corner_radius = 6.5;
    add.border_width = 0;
    add.fill_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    add.border_colors(kiv::colors::transparent, kiv::colors::transparent, kiv::colors::transparent);
    add.text_colors(c, section_color, kiv::colors::white);
    add.text_by_state[kiv::text_button::active] = kiv::scaled_luminosity(section_color, 2.0 / 3.0);
    add.apply_look(kiv::text_button::normal);
    add.set_bounds({ 0, 1, 13, 13 });

    auto& line = add_child<kiv::node>();
    line.transform_mode = kiv::transform_mode::relative;
    line.fill_color = c;
    line.interactive_flag = false;
    line.set_bounds({ 0, 0, 0, 0.5 });
}

labeled_section::~labeled_section() = default;

void labeled_section::hide_add_button()
{
    add_button().visible = false;
    add_button().interactive_flag = false;
}

kiv::text_node& labeled_section::title() const
{
    return static_cast<kiv::text_node&>(*children.at(1));
}

kiv::text_button& labeled_section::add_button() const
{
    return static_cast<kiv::text_button&>(*children.at(2));
}

kiv::node& labeled_section::separator() const
{
    return *children.at(3);
}

list_box::list_box(kiv::stage& stage, kiv::node* parent) : kiv::node(stage, parent)
{
    transform_mode = kiv::transform_mode::relative;
    fill_color = kiv::colors::transparent;
    stored_bounds.h = least_height;
}

list_box::~list_box() = default;

void list_box::set_bounds(const kiv::trect<double>& r) noexcept
{
    double total = 0;
    for (const auto& row : children)
        if (row->visible)
            total += row->stored_bounds.h > 0 ? row->stored_bounds.h : row_height;
    kiv::node::set_bounds({ r.x, r.y, r.w, std::max(total, least_height) });
    double y = 0;
    for (const auto& row : children)
    {
        if (!row->visible)
            continue;
        const double h = row->stored_bounds.h > 0 ? row->stored_bounds.h : row_height;
        row->set_bounds({ 0, y + 1, r.w, h });
        y += 2 + row->stored_bounds.h;
    }
}

} // namespace event_surface
