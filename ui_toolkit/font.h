#pragma once
// The font records of the stage's font library, as read from the font
// database: per font its metrics and one glyph record per code point. All
// lengths are fractions of the font size.
#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::font {

struct kerning_t
{
    /// Index into the font's glyphs of the glyph that follows.
    std::int32_t right = 0;
    /// Pen adjustment, in the units of `advance`.
    double amount = 0.0;
};

struct glyph_t
{
    std::uint32_t reserved = 0;
    /// Offset of the ink box from the pen position.
    double left = 0.0;
    /// Height of the ink box's top above the baseline.
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    double advance = 0.0;
    /// The glyph's rectangle in the glyph atlas: top-left corner (x0, y0) and
    /// bottom-right corner (x1, y1), in the texture coordinates the glyph program reads.
    double atlas_x0 = 0.0, atlas_y0 = 0.0, atlas_x1 = 0.0, atlas_y1 = 0.0;
    /// Ascending by `right`.
    std::vector<kerning_t> kerning;
};

struct font_descr_t
{
    std::string family;
    std::string style;
    std::uint32_t reserved_a = 0;
    std::array<double, 4> reserved_b {};
    std::uint32_t reserved_c = 0;
    double ascender = 0.0;
    /// Negative below the baseline.
    double descender = 0.0;
    std::array<double, 3> reserved_d {};
    /// Margin around every glyph box in the atlas.
    double padding_x = 0.0;
    double padding_y = 0.0;
    /// Ascending; glyphs[i] belongs to code_points[i].
    std::vector<std::uint32_t> code_points;
    std::vector<glyph_t> glyphs;

    /// (ascender - descender): the line height per unit of size.
    double line_height() const noexcept { return ascender - descender; }
};

struct font_pack_t
{
    std::vector<font_descr_t> fonts;
    std::int32_t reserved_a = 0;
    std::int32_t reserved_b = 0;
};

/// The stage's fonts and their glyph atlas. Read once at start-up, never changed.
class library_t
{
public:
    font_pack_t pack;
    boost::gil::gray8_image_t atlas;

    /// The first font whose family, one blank and style equal `name` without regard
    /// to case; null when the library holds none.
    const font_descr_t* find_font(std::string_view name) const noexcept;
};

} // namespace kiv::font
