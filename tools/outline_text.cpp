// Sets a line of text in a font and prints it as an SVG picture of filled
// outlines, so that the picture needs no font to be drawn. The about view's
// logo is made with it:
//
//   g++ -std=c++20 tools/outline_text.cpp $(pkg-config --cflags --libs freetype2) -o /tmp/outline_text
//   /tmp/outline_text third_party/npm/node_modules/@expo-google-fonts/audiowide/400Regular/Audiowide_400Regular.ttf \
//       "BREVANT VYR2" 250 17 '#2f8fe8' > resources/icons/brevant-logo-blue.svg
//
// The text is scaled to fit the width and height given, keeping its
// proportions, and placed at the left, centred vertically.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct path_writer
{
    std::string d;
    double pen_x = 0; // font units
};

double gx(const FT_Vector* v, const path_writer& w) { return (v->x + w.pen_x) / 64.0; }
double gy(const FT_Vector* v) { return -v->y / 64.0; }

void point(std::string& d, double x, double y)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f %.2f ", x, y);
    d += buf;
}

int move_to(const FT_Vector* to, void* user)
{
    auto& w = *static_cast<path_writer*>(user);
    if (!w.d.empty())
        w.d += "Z ";
    w.d += "M";
    point(w.d, gx(to, w), gy(to));
    return 0;
}

int line_to(const FT_Vector* to, void* user)
{
    auto& w = *static_cast<path_writer*>(user);
    w.d += "L";
    point(w.d, gx(to, w), gy(to));
    return 0;
}

int conic_to(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto& w = *static_cast<path_writer*>(user);
    w.d += "Q";
    point(w.d, gx(control, w), gy(control));
    point(w.d, gx(to, w), gy(to));
    return 0;
}

int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto& w = *static_cast<path_writer*>(user);
    w.d += "C";
    point(w.d, gx(c1, w), gy(c1));
    point(w.d, gx(c2, w), gy(c2));
    point(w.d, gx(to, w), gy(to));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: outline_text FONT TEXT WIDTH HEIGHT COLOUR\n");
        return 2;
    }
    const double width = std::atof(argv[3]);
    const double height = std::atof(argv[4]);
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0)
    {
        std::fprintf(stderr, "outline_text: cannot read the font %s\n", argv[1]);
        return 1;
    }
    // Outlines in 26.6 units of a 1000-unit em.
    FT_Set_Char_Size(face, 1000 * 64, 0, 72, 72);
    const FT_Outline_Funcs funcs { move_to, line_to, conic_to, cubic_to, 0, 0 };
    path_writer writer;
    double top = 1e9, bottom = -1e9, right = 0;
    for (const char* c = argv[2]; *c != '\0'; ++c)
    {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            continue;
        FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_HINTING);
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &writer);
        if (face->glyph->outline.n_contours > 0)
        {
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            top = std::min(top, -box.yMax / 64.0);
            bottom = std::max(bottom, -box.yMin / 64.0);
            right = std::max(right, (writer.pen_x + box.xMax) / 64.0);
        }
        writer.pen_x += face->glyph->advance.x;
    }
    if (!writer.d.empty())
        writer.d += "Z";
    const double scale = std::min(width / right, height / (bottom - top));
    const double dy = (height - (bottom - top) * scale) / 2 - top * scale;
    std::printf("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" viewBox=\"0 0 %g %g\">\n"
                "<path transform=\"translate(0 %.3f) scale(%.5f)\" fill=\"%s\" d=\"%s\"/>\n</svg>\n",
                width, height, width, height, dy, scale, argv[5], writer.d.c_str());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
