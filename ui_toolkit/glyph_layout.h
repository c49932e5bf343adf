#pragma once
// The one text layout routine of the program: UTF-8 in, one record per
// character out, in points relative to the run origin and the baseline.
#include "ui_toolkit/font.h"
#include "ui_toolkit/geometry.h"

#include <array>
#include <string_view>
#include <vector>

namespace kiv::font {

struct glyph_descr
{
    /// The drawing quad: the ink box grown by the font's padding on every side;
    /// y relative to the baseline (ink above it has negative y).
    trect<double> quad;
    /// The ink box.
    trect<double> box;
    /// The atlas rectangle: origin u, v and size du, dv.
    std::array<float, 4> atlas {};
    /// Pen position after the glyph; the last glyph's is the run width.
    double pen_end = 0.0;
};

/// Index of the glyph drawn for `code_point`: its own, or the font's fallback
/// glyph (U+FFFD, else '?', else the first glyph); -1 only for a font without glyphs.
int glyph_index_for(const font_descr_t& font, char32_t code_point) noexcept;

/// Width of the run of `glyphs` (0 when empty).
inline double run_width(const std::vector<glyph_descr>& glyphs) noexcept
{
    return glyphs.empty() ? 0.0 : glyphs.back().pen_end;
}

namespace inplace {

/// Clears `out` and lays `text` out: one glyph per character whenever the font has
/// any glyph, so that character indices index `out`. Malformed bytes lay out as U+FFFD.
void glyph_descrs(std::vector<glyph_descr>& out, std::string_view text, const font_descr_t& font, double size,
                  double advance_scale, double kerning_scale);

} // namespace inplace
} // namespace kiv::font
