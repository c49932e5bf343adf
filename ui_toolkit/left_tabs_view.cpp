#include "ui_toolkit/left_tabs_view.h"

#include "ui_toolkit/stage.h"

#include <algorithm>

namespace kiv {
namespace {
constexpr double label_size = 50;
constexpr double button_x = 22;
constexpr double button_width = 201;
constexpr auto faded_in_past = std::chrono::seconds(4);
} // namespace

left_tabs_view::left_tabs_view(kiv::stage& stage, node* parent) : node(stage, parent)
{
    add_child<node>().transform_mode = kiv::transform_mode::relative;
    add_child<node>().transform_mode = kiv::transform_mode::relative;
}

text_toggle_button& left_tabs_view::button(int index) const
{
    return static_cast<text_toggle_button&>(*tab_column().children.at(std::size_t(index)));
}

scroll_area& left_tabs_view::page(int index) const
{
    return static_cast<scroll_area&>(*page_area().children.at(std::size_t(index)));
}

void left_tabs_view::add_tab_button_(const std::string& name)
{
    const int n = int(tab_column().children.size());
    const auto* font = stage_ptr->font_library.find_font("Ubuntu Regular");
    const double line = font != nullptr ? font->line_height() : 0.0;
    const double bh = line * label_size + button_x;

    auto& b = tab_column().add_child<text_toggle_button>();
    b.transform_mode = kiv::transform_mode::relative;
    const trect<double> r {button_x, n * bh, button_width, bh};
    for (int s = 0; s < 4; ++s)
    {
        auto& l = b.label(s);
        l.size(label_size);
        l.text(name, true);
        l.set_bounds(r);
    }
    b.set_bounds(r);
    b.set_active_silently(false);
    const double L = text_color.luminosity();
    b.label(0).color = text_color;
    b.label(1).color = text_color.with_luminosity(std::max(1.5 * L, 1.0));
    b.label(2).color = text_color.with_luminosity(L * 2.0 / 3.0);
    b.label(3).color = colors::white;
    b.on_toggle = [this, n](bool) { activate_tab(n); };
}

void left_tabs_view::activate_tab(int index)
{
    const int count = int(tab_column().children.size());
    if (index < 0 || index >= count)
        return;
    for (int i = 0; i < count; ++i)
    {
        auto& b = button(i);
        b.set_active_silently(false);
        if (b.state == 0 || b.state == 3)
            b.switch_to(0);
    }
    auto& chosen = button(index);
    chosen.set_active_silently(true);
    if (chosen.state == 0 || chosen.state == 3)
        chosen.switch_to(3);

    const int pages = int(page_area().children.size());
    for (int i = 0; i < pages; ++i)
    {
        auto& p = page(i);
        p.enable_vertical(false);
        p.enable_horizontal(false);
        p.interactive_flag = false;
    }
    if (index < pages)
    {
        auto& p = page(index);
        const auto fade_in = [&p] {
            p.last_activity = std::chrono::steady_clock::now() - faded_in_past;
            if (p.fade_state == scroll_area::fade_state_t::fading_out || p.fade_state == scroll_area::fade_state_t::hidden)
            {
                p.fade_state = scroll_area::fade_state_t::fading_in;
                p.fade_factor = 1.0;
            }
        };
        p.enable_vertical(true);
        fade_in();
        p.enable_horizontal(false);
        fade_in();
        p.interactive_flag = true;
    }
    for (int i = 0; i < pages; ++i)
    {
        auto& content = page(i).content();
        if (content.children.empty())
            continue;
        node& c = *content.children.front();
        const bool shown = i == index;
        c.visible = shown;
        c.interactive_flag = shown;
    }
}

void left_tabs_view::set_bounds(const trect<double>& r) noexcept
{
    node::set_bounds(r);
    tab_column().set_bounds({0, 0, column_width, r.h});
    page_area().set_bounds({column_width, page_top, r.w - column_width, r.h});
    for (const auto& child : page_area().children)
    {
        auto& p = static_cast<scroll_area&>(*child);
        const trect<double> g = p.content().local_to_global(p.content().deep_bounds());
        if (g.h < r.h)
        {
            // Short content needs no scrolling; activating the tab turns it on again.
            p.enable_vertical(false);
        }
        p.set_bounds({column_width, page_top, r.w - column_width, std::min(g.h, r.h)});
        p.content().set_bounds(p.content().deep_bounds());
    }
}

} // namespace kiv
