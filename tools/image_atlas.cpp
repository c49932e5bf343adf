// Build-time packer of the stage's sprite atlas and its index.
//
//   vyr_image_atlas OUT_DIR PNG...
//
// Every PNG is named "1x_<sprite>.png" or "2x_<sprite>.png" (the sprite at one
// or two pixels per point). Transparent borders are trimmed; the trimmed
// pictures are packed on shelves into OUT_DIR/image_atlas.png, and
// OUT_DIR/image_atlas.json lists one frame object per picture: "filename",
// "frame" {x, y, w, h}, "spriteSourceSize" {x, y, w, h} (the trim offset) and
// "sourceSize" {w, h}.
#include "ui_toolkit/png_image.h"

#include <boost/filesystem/path.hpp>
#include <boost/gil.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int atlas_width = 2048;
// Transparent pixels between pictures, so linear filtering never bleeds.
constexpr int gap = 2;

struct picture
{
    std::string filename;
    boost::gil::rgba8_image_t pixels;
    int trim_x = 0, trim_y = 0, trim_w = 0, trim_h = 0;
    int x = 0, y = 0;
};

void trim(picture& p)
{
    const auto v = boost::gil::const_view(p.pixels);
    int x0 = int(v.width()), y0 = int(v.height()), x1 = -1, y1 = -1;
    for (int y = 0; y < int(v.height()); ++y)
        for (int x = 0; x < int(v.width()); ++x)
            if (boost::gil::get_color(v(x, y), boost::gil::alpha_t()) != 0)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
    {
        // Wholly transparent: keep one pixel so the frame stays addressable.
        x0 = y0 = x1 = y1 = 0;
    }
    p.trim_x = x0;
    p.trim_y = y0;
    p.trim_w = x1 - x0 + 1;
    p.trim_h = y1 - y0 + 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s OUT_DIR PNG...\n", argv[0]);
        return 2;
    }
    try
    {
        const boost::filesystem::path out = argv[1];
        std::vector<picture> pictures;
        for (int i = 2; i < argc; ++i)
        {
            const boost::filesystem::path file = argv[i];
            const std::string name = file.filename().string();
            if (!(name.starts_with("1x_") || name.starts_with("2x_")) || !name.ends_with(".png"))
                throw std::runtime_error(name + " is not named 1x_<sprite>.png or 2x_<sprite>.png");
            picture p;
            p.filename = name;
            p.pixels = kiv::read_rgba8_png(file);
            trim(p);
            pictures.push_back(std::move(p));
        }
        std::sort(pictures.begin(), pictures.end(), [](const picture& a, const picture& b) {
            return a.trim_h != b.trim_h ? a.trim_h > b.trim_h : a.filename < b.filename;
        });

        int x = 0, y = 0, shelf = 0;
        for (auto& p : pictures)
        {
            if (p.trim_w > atlas_width)
                throw std::runtime_error(p.filename + " is wider than the atlas");
            if (x + p.trim_w > atlas_width)
            {
                x = 0;
                y += shelf + gap;
                shelf = 0;
            }
            p.x = x;
            p.y = y;
            x += p.trim_w + gap;
            shelf = std::max(shelf, p.trim_h);
        }
        const int height = (y + shelf + 3) / 4 * 4;

        boost::gil::rgba8_image_t atlas(atlas_width, height);
        boost::gil::fill_pixels(boost::gil::view(atlas), boost::gil::rgba8_pixel_t(0, 0, 0, 0));
        nlohmann::json frames = nlohmann::json::array();
        std::sort(pictures.begin(), pictures.end(),
                  [](const picture& a, const picture& b) { return a.filename < b.filename; });
        for (const auto& p : pictures)
        {
            boost::gil::copy_pixels(
                boost::gil::subimage_view(boost::gil::const_view(p.pixels), p.trim_x, p.trim_y, p.trim_w, p.trim_h),
                boost::gil::subimage_view(boost::gil::view(atlas), p.x, p.y, p.trim_w, p.trim_h));
            const int source_w = int(p.pixels.width()), source_h = int(p.pixels.height());
            frames.push_back({{"filename", p.filename},
                              {"frame", {{"x", p.x}, {"y", p.y}, {"w", p.trim_w}, {"h", p.trim_h}}},
                              {"rotated", false},
                              {"trimmed", p.trim_w != source_w || p.trim_h != source_h},
                              {"spriteSourceSize", {{"x", p.trim_x}, {"y", p.trim_y}, {"w", p.trim_w}, {"h", p.trim_h}}},
                              {"sourceSize", {{"w", source_w}, {"h", source_h}}}});
        }
        kiv::write_png(out / "image_atlas.png", boost::gil::const_view(atlas));
        const nlohmann::json index = {{"frames", frames},
                                      {"meta", {{"image", "image_atlas.png"}, {"size", {{"w", atlas_width}, {"h", height}}}}}};
        std::ofstream json_file((out / "image_atlas.json").string());
        json_file << index.dump(1) << '\n';
        if (!json_file)
            throw std::runtime_error("cannot write " + (out / "image_atlas.json").string());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "vyr_image_atlas: %s\n", e.what());
        return 1;
    }
    return 0;
}
