#pragma once
// Reading the stage's two atlas images from PNG files, converted to the pixel
// type the renderer uploads whatever the file's colour type and bit depth.
#include <boost/filesystem/path.hpp>
#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>

namespace kiv {

/// One 8-bit channel (colour files are converted to grey). Throws kiv::resource_error.
boost::gil::gray8_image_t read_gray8_png(const boost::filesystem::path& file);
/// 8-bit red, green, blue, alpha. Throws kiv::resource_error.
boost::gil::rgba8_image_t read_rgba8_png(const boost::filesystem::path& file);

/// Writes an image as an 8-bit grey or RGBA PNG; throws kiv::resource_error.
void write_png(const boost::filesystem::path& file, const boost::gil::gray8c_view_t& pixels);
void write_png(const boost::filesystem::path& file, const boost::gil::rgba8c_view_t& pixels);

} // namespace kiv
