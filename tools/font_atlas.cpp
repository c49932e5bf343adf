// Build-time generator of the stage's font database and its signed-distance
// glyph atlas, from font files rendered with FreeType.
//
//   vyr_font_atlas OUT_DIR FONT_FILE FAMILY STYLE RANGES [FONT_FILE FAMILY STYLE RANGES]...
//
// RANGES is a comma-separated list of hexadecimal code points and ranges
// ("20-7e,a0-17f,2026"); code points the font lacks are left out. Writes
// OUT_DIR/font_db.dat and OUT_DIR/font_atlas.png. Every length in the database
// is a fraction of the em; atlas rectangles are normalised texture coordinates
// of the glyph's whole distance-field cell, which is the ink box grown by the
// padding on every side.
#include "ui_toolkit/font_database.h"
#include "ui_toolkit/png_image.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <boost/gil.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Pixels per em of the atlas, and the distance field's reach beyond the ink in pixels.
constexpr int render_px = 48;
constexpr int spread_px = 8;
constexpr int atlas_width = 2048;
// A blank corner where glyphs without ink (the space) point, so they draw nothing.
constexpr int blank_cell = 2;

struct cell
{
    std::size_t font = 0, glyph = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int x = 0, y = 0;
};

std::vector<std::uint32_t> parse_ranges(const std::string& text)
{
    std::vector<std::uint32_t> out;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t end = std::min(text.find(',', pos), text.size());
        const std::string item = text.substr(pos, end - pos);
        const std::size_t dash = item.find('-');
        const auto first = std::uint32_t(std::stoul(item.substr(0, dash), nullptr, 16));
        const auto last = dash == std::string::npos ? first : std::uint32_t(std::stoul(item.substr(dash + 1), nullptr, 16));
        for (std::uint32_t cp = first; cp <= last; ++cp)
            out.push_back(cp);
        pos = end + 1;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void check(FT_Error error, const std::string& what)
{
    if (error != 0)
        throw std::runtime_error(what + " failed (FreeType error " + std::to_string(error) + ")");
}

kiv::font::font_descr_t render_font(FT_Library library, const std::string& file, const std::string& family,
                                    const std::string& style, const std::string& ranges, std::size_t font_index,
                                    std::vector<cell>& cells)
{
    FT_Face face = nullptr;
    check(FT_New_Face(library, file.c_str(), 0, &face), "opening " + file);
    check(FT_Set_Pixel_Sizes(face, 0, render_px), "sizing " + file);
    const double em = face->units_per_EM;

    kiv::font::font_descr_t font;
    font.family = family;
    font.style = style;
    font.ascender = face->ascender / em;
    font.descender = face->descender / em;
    font.padding_x = font.padding_y = double(spread_px) / render_px;

    std::vector<FT_UInt> glyph_ids;
    for (std::uint32_t cp : parse_ranges(ranges))
    {
        const FT_UInt id = FT_Get_Char_Index(face, cp);
        if (id == 0)
            continue;
        check(FT_Load_Glyph(face, id, FT_LOAD_DEFAULT), "loading a glyph of " + file);
        const FT_GlyphSlot slot = face->glyph;
        kiv::font::glyph_t g;
        g.advance = double(slot->metrics.horiAdvance) / 64.0 / render_px;
        cell c;
        c.font = font_index;
        c.glyph = font.glyphs.size();
        if (slot->outline.n_contours > 0)
        {
            check(FT_Render_Glyph(slot, FT_RENDER_MODE_SDF), "rendering a glyph of " + file);
            const FT_Bitmap& bm = slot->bitmap;
            c.width = int(bm.width);
            c.height = int(bm.rows);
            for (int row = 0; row < c.height; ++row)
                c.pixels.insert(c.pixels.end(), bm.buffer + row * bm.pitch, bm.buffer + row * bm.pitch + c.width);
            // The distance field reaches spread_px beyond the ink on every side.
            g.left = double(slot->bitmap_left + spread_px) / render_px;
            g.top = double(slot->bitmap_top - spread_px) / render_px;
            g.width = double(c.width - 2 * spread_px) / render_px;
            g.height = double(c.height - 2 * spread_px) / render_px;
        }
        font.code_points.push_back(cp);
        font.glyphs.push_back(g);
        glyph_ids.push_back(id);
        cells.push_back(std::move(c));
    }

    if (FT_HAS_KERNING(face))
        for (std::size_t a = 0; a < glyph_ids.size(); ++a)
            for (std::size_t b = 0; b < glyph_ids.size(); ++b)
            {
                FT_Vector k {};
                if (FT_Get_Kerning(face, glyph_ids[a], glyph_ids[b], FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
                    font.glyphs[a].kerning.push_back({std::int32_t(b), double(k.x) / em});
            }
    FT_Done_Face(face);
    return font;
}

// Shelf packing, tallest cells first; returns the atlas height.
int pack_cells(std::vector<cell*>& order)
{
    std::stable_sort(order.begin(), order.end(), [](const cell* a, const cell* b) { return a->height > b->height; });
    int x = blank_cell + 1, y = 0, shelf = blank_cell;
    for (cell* c : order)
    {
        if (c->width == 0)
            continue;
        if (x + c->width + 1 > atlas_width)
        {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        c->x = x;
        c->y = y;
        x += c->width + 1;
        shelf = std::max(shelf, c->height);
    }
    return (y + shelf + 1 + 3) / 4 * 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6 || (argc - 2) % 4 != 0)
    {
        std::fprintf(stderr, "usage: %s OUT_DIR (FONT_FILE FAMILY STYLE RANGES)...\n", argv[0]);
        return 2;
    }
    try
    {
        const std::string out = argv[1];
        FT_Library library = nullptr;
        check(FT_Init_FreeType(&library), "starting FreeType");
        FT_Int spread = spread_px;
        check(FT_Property_Set(library, "sdf", "spread", &spread), "setting the distance spread");

        kiv::font::font_pack_t pack;
        std::vector<cell> cells;
        for (int i = 2; i + 3 < argc; i += 4)
            pack.fonts.push_back(render_font(library, argv[i], argv[i + 1], argv[i + 2], argv[i + 3],
                                             pack.fonts.size(), cells));
        FT_Done_FreeType(library);

        std::vector<cell*> order;
        for (auto& c : cells)
            order.push_back(&c);
        const int height = pack_cells(order);

        boost::gil::gray8_image_t atlas(atlas_width, height);
        boost::gil::fill_pixels(boost::gil::view(atlas), boost::gil::gray8_pixel_t(0));
        const auto view = boost::gil::view(atlas);
        for (const auto& c : cells)
        {
            auto& g = pack.fonts[c.font].glyphs[c.glyph];
            for (int row = 0; row < c.height; ++row)
                std::memcpy(&view(c.x, c.y + row), &c.pixels[std::size_t(row * c.width)], std::size_t(c.width));
            // Cells without ink point into the blank corner.
            g.atlas_x0 = double(c.x) / atlas_width;
            g.atlas_y0 = double(c.y) / height;
            g.atlas_x1 = double(c.x + c.width) / atlas_width;
            g.atlas_y1 = double(c.y + c.height) / height;
        }

        kiv::write_png(out + "/font_atlas.png", boost::gil::const_view(atlas));
        const std::string bytes = kiv::font::serialize_font_pack(pack);
        FILE* f = std::fopen((out + "/font_db.dat").c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            throw std::runtime_error("cannot write " + out + "/font_db.dat");
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "vyr_font_atlas: %s\n", e.what());
        return 1;
    }
    return 0;
}
