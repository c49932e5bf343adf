#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

namespace kiv::test {
namespace {

font::font_descr_t make_font(std::string family, std::string style, const std::vector<std::uint32_t>& code_points)
{
    font::font_descr_t f;
    f.family = std::move(family);
    f.style = std::move(style);
    f.ascender = test_ascender;
    f.descender = test_descender;
    f.padding_x = test_padding;
    f.padding_y = test_padding;
    for (std::size_t i = 0; i < code_points.size(); ++i)
    {
        font::glyph_t g;
        g.left = 0.05;
        g.top = 0.7;
        g.width = 0.4;
        g.height = 0.7;
        g.advance = test_advance;
        g.atlas_x0 = double(i) / 128.0;
        g.atlas_y0 = 0.0;
        g.atlas_x1 = double(i + 1) / 128.0;
        g.atlas_y1 = 0.5;
        f.code_points.push_back(code_points[i]);
        f.glyphs.push_back(g);
    }
    return f;
}

} // namespace

font::library_t test_fonts()
{
    std::vector<std::uint32_t> text;
    for (std::uint32_t c = 32; c < 127; ++c)
        text.push_back(c);
    text.push_back(0xE9);
    text.push_back(0xFFFD);
    auto regular = make_font("Ubuntu", "Regular", text);
    const int a = 'A' - 32, v = 'V' - 32;
    regular.glyphs[std::size_t(a)].kerning.push_back({v, -0.1});

    font::library_t library;
    library.pack.fonts.push_back(std::move(regular));
    library.pack.fonts.push_back(make_font("Material Icons", "Regular", {0xE5C5, 0xE834, 0xE835}));
    return library;
}

std::unique_ptr<stage> make_stage(double width, double height)
{
    auto s = std::make_unique<stage>(test_fonts(), image_library_t());
    kiv::detail::impl_of(*s).content_resized({width, height});
    return s;
}

node& install_root(stage& s)
{
    return *s.root(std::make_shared<node>(s, nullptr));
}

event pointer_event(event_type type, double x, double y, int button, std::uint8_t clicks)
{
    event e;
    e.type = type;
    e.position = {x, y};
    e.button = button;
    e.click_count = clicks;
    return e;
}

event scroll_event(event_phase phase, double dx, double dy)
{
    event e;
    e.type = event_type::mouse_scroll;
    e.phase = phase;
    e.delta = {dx, dy};
    return e;
}

event drag_event(event_phase phase, double x, double y)
{
    event e = pointer_event(event_type::mouse_drag, x, y);
    e.phase = phase;
    return e;
}

event key_event(key_code code, std::uint32_t modifiers, std::uint32_t character)
{
    event e;
    e.type = event_type::key_down;
    e.key_code = code;
    e.modifiers = modifiers;
    e.character = character;
    return e;
}

std::vector<std::size_t> pass_kinds(const render::pass_list& passes)
{
    std::vector<std::size_t> kinds;
    for (const auto& p : passes)
        kinds.push_back(p.index());
    return kinds;
}

} // namespace kiv::test
