#include "ui_toolkit/text_button.h"

#include "ui_toolkit/curve_helpers.h"
#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <boost/algorithm/string/trim.hpp>

namespace kiv {
namespace {
constexpr double active_lightness = 2.0 / 3.0;
} // namespace

const font::font_descr_t* icon_font(const stage& s) noexcept
{
    return s.font_library.find_font("Material Icons Regular");
}

text_button::text_button(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent) {}

text_button::~text_button() = default;

void text_button::apply_look(int s)
{
    const auto i = std::size_t(s);
    fill_color = fill_by_state.at(i);
    border_color = border_by_state.at(i);
    glow_color = glow_by_state.at(i);
    glow_thickness = glow_thickness_by_state.at(i);
    text_color = text_by_state.at(i);
}

void text_button::to_state_(int s)
{
    state = s;
    apply_look(s);
}

text_button& text_button::fill_colors(const kiv::color& n, const kiv::color& h, const kiv::color& p)
{
    fill_by_state[0] = n;
    fill_by_state[1] = h;
    fill_by_state[2] = p;
    border_by_state[3] = scaled_luminosity(n, active_lightness);
    apply_look(state);
    return *this;
}

text_button& text_button::border_colors(const kiv::color& n, const kiv::color& h, const kiv::color& p)
{
    border_by_state[0] = n;
    border_by_state[1] = h;
    border_by_state[2] = p;
    border_by_state[3] = scaled_luminosity(n, active_lightness);
    apply_look(state);
    return *this;
}

text_button& text_button::glow_colors(const kiv::color& n, const kiv::color& h, const kiv::color& p)
{
    glow_by_state[0] = n;
    glow_by_state[1] = h;
    glow_by_state[2] = p;
    glow_by_state[3] = scaled_luminosity(n, active_lightness);
    apply_look(state);
    return *this;
}

text_button& text_button::text_colors(const kiv::color& n, const kiv::color& h, const kiv::color& p)
{
    text_by_state[0] = n;
    text_by_state[1] = h;
    text_by_state[2] = p;
    text_by_state[3] = scaled_luminosity(n, active_lightness);
    apply_look(state);
    return *this;
}

text_button& text_button::font(const std::string& name)
{
    font_name = boost::algorithm::trim_copy(name);
    if (stage_ptr != nullptr)
        font_cache = stage_ptr->font_library.find_font(font_name);
    glyphs.clear();
    return *this;
}

text_button& text_button::icon(kiv::icon code)
{
    const font::font_descr_t* icons = stage_ptr != nullptr ? icon_font(*stage_ptr) : nullptr;
    if (icons != nullptr)
        font_name = icons->family;
    font_cache = icons;
    label = to_utf8(char32_t(code));
    glyphs.clear();
    return *this;
}

void text_button::on_mouse_enter(const event& e)
{
    node::on_mouse_enter(e);
    if (state == normal)
        to_state_(hover);
    e.handled = true;
}

void text_button::on_mouse_exit(const event& e)
{
    node::on_mouse_exit(e);
    to_state_(normal);
    e.handled = true;
}

void text_button::on_mouse_down(const event& e)
{
    if (state != active)
        to_state_(pressed);
    e.handled = true;
}

void text_button::on_mouse_up(const event& e) { e.handled = true; }

void text_button::on_mouse_click(const event& e)
{
    if (state == normal || state == active)
        return;
    e.handled = true;
    if (state != pressed)
        return;
    if (visible && interactive() && stage_ptr != nullptr)
        stage_ptr->focus(*this);
    to_state_(normal);
    if (on_click)
        on_click();
}

void text_button::on_mouse_drag(const event& e)
{
    to_state_(normal);
    e.handled = true;
}

void text_button::on_lose_focus() { to_state_(normal); }

render::pass_list text_button::render_passes(dyn_arena& arena) const
{
    if (font_cache == nullptr && stage_ptr != nullptr)
        font_cache = stage_ptr->font_library.find_font(font_name);
    auto passes = node::render_passes(arena);
    if (font_cache == nullptr)
        return passes;
    if (glyphs.empty())
        font::inplace::glyph_descrs(glyphs, label, *font_cache, font_size, 1, 1);
    const double W = font::run_width(glyphs);
    const auto r = local_to_global(bounds());
    const double s = font_size, a = font_cache->ascender, d = font_cache->descender;
    const trect<double> run {r.x + (r.w - W) / 2, r.y + d * s + ((a - d) * s - r.h) / 2, W, r.h};
    auto ops = render::make_ops<render::op::stroke_glyph>(arena);
    render::string_at_ops_in_place(ops, run, label, *font_cache, text_color, font_size, 1, 1);
    passes.emplace_back(std::move(ops));
    return passes;
}

} // namespace kiv
