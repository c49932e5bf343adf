#include "ui_toolkit/glyph_layout.h"

#include "ui_toolkit/utf8_text.h"

#include <algorithm>

namespace kiv::font {
namespace {

int exact_index(const font_descr_t& font, char32_t cp) noexcept
{
    const auto it = std::lower_bound(font.code_points.begin(), font.code_points.end(), std::uint32_t(cp));
    if (it == font.code_points.end() || *it != cp)
        return -1;
    return int(it - font.code_points.begin());
}

double kerning_between(const glyph_t& previous, int next_index) noexcept
{
    const auto it = std::lower_bound(previous.kerning.begin(), previous.kerning.end(), next_index,
                                     [](const kerning_t& k, int i) { return k.right < i; });
    return it != previous.kerning.end() && it->right == next_index ? it->amount : 0.0;
}

} // namespace

int glyph_index_for(const font_descr_t& font, char32_t code_point) noexcept
{
    const std::size_t count = std::min(font.code_points.size(), font.glyphs.size());
    if (count == 0)
        return -1;
    for (char32_t cp : {code_point, utf8_text::replacement, char32_t('?')})
    {
        const int i = exact_index(font, cp);
        if (i >= 0 && std::size_t(i) < count)
            return i;
    }
    return 0;
}

namespace inplace {

void glyph_descrs(std::vector<glyph_descr>& out, std::string_view text, const font_descr_t& font, double size,
                  double advance_scale, double kerning_scale)
{
    out.clear();
    const double advance = advance_scale * size, kern = kerning_scale * size;
    const double mx = font.padding_x * size, my = font.padding_y * size;
    double pen = 0.0;
    int previous = -1;
    for (std::size_t pos = 0; pos < text.size();)
    {
        const int index = glyph_index_for(font, utf8_text::next(text, pos));
        if (index < 0)
            continue;
        const glyph_t& g = font.glyphs[std::size_t(index)];
        if (previous >= 0)
            pen += kerning_between(font.glyphs[std::size_t(previous)], index) * kern;
        glyph_descr d;
        d.box = {pen + g.left * size, -g.top * size, g.width * size, g.height * size};
        d.quad = {d.box.x - mx, d.box.y - my, d.box.w + 2 * mx, d.box.h + 2 * my};
        d.atlas = {float(g.atlas_x0), float(g.atlas_y0), float(g.atlas_x1 - g.atlas_x0),
                   float(g.atlas_y1 - g.atlas_y0)};
        pen += g.advance * advance;
        d.pen_end = pen;
        out.push_back(d);
        previous = index;
    }
}

} // namespace inplace
} // namespace kiv::font
