#include "ui_toolkit/png_image.h"

#include "ui_toolkit/resource_error.h"

#include <png.h>

#include <cstring>
#include <string>

namespace kiv {
namespace {

// Atlases above this edge are refused before any pixel memory is taken.
constexpr png_uint_32 max_edge = 16384;

template <class Image>
Image read_png(const boost::filesystem::path& file, png_uint_32 format)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    const auto fail = [&](const std::string& why) {
        std::string message = "image " + file.string() + ": " + why;
        if (png.message[0] != '\0')
            message += std::string(" (") + png.message + ")";
        png_image_free(&png);
        throw resource_error(message);
    };
    if (!png_image_begin_read_from_file(&png, file.c_str()))
        fail("cannot be read as PNG");
    if (png.width == 0 || png.height == 0 || png.width > max_edge || png.height > max_edge)
        fail("has an unusable size " + std::to_string(png.width) + " x " + std::to_string(png.height));
    png.format = format;
    Image result(png.width, png.height);
    auto view = boost::gil::view(result);
    const auto stride = png_int_32(view.pixels().row_size());
    if (!png_image_finish_read(&png, nullptr, &view(0, 0), stride, nullptr))
        fail("is damaged");
    png_image_free(&png);
    return result;
}

template <class View>
void write(const boost::filesystem::path& file, const View& pixels, png_uint_32 format)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(pixels.width());
    png.height = png_uint_32(pixels.height());
    png.format = format;
    if (!png_image_write_to_file(&png, file.c_str(), 0, &pixels(0, 0), png_int_32(pixels.pixels().row_size()),
                                 nullptr))
        throw resource_error("image " + file.string() + ": cannot be written (" + png.message + ")");
}

} // namespace

boost::gil::gray8_image_t read_gray8_png(const boost::filesystem::path& file)
{
    return read_png<boost::gil::gray8_image_t>(file, PNG_FORMAT_GRAY);
}

boost::gil::rgba8_image_t read_rgba8_png(const boost::filesystem::path& file)
{
    return read_png<boost::gil::rgba8_image_t>(file, PNG_FORMAT_RGBA);
}

void write_png(const boost::filesystem::path& file, const boost::gil::gray8c_view_t& pixels)
{
    write(file, pixels, PNG_FORMAT_GRAY);
}

void write_png(const boost::filesystem::path& file, const boost::gil::rgba8c_view_t& pixels)
{
    write(file, pixels, PNG_FORMAT_RGBA);
}

} // namespace kiv
