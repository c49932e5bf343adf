#pragma once
// The sprite index: a JSON object whose "frames" (an array, or an object walked
// in key order) lists one frame object per resolution of every sprite, named
// "1x_<name>.png" or "2x_<name>.png".
#include "ui_toolkit/image_library.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace kiv {

/// Reads the sprite atlas and then the index into a library whose entry 0 is
/// the whole atlas, "atlas". Throws kiv::resource_error naming the file.
image_library_t read_image_library(const boost::filesystem::path& index_file,
                                   const boost::filesystem::path& atlas_file);

/// Files the frames of `index_text` into `library`, which already holds its atlas
/// and entry 0. A frame that lacks a key, has a value of the wrong type or a number
/// outside 32 bits is an error, as is a filename shorter than 3 characters.
void read_sprite_index(image_library_t& library, const std::string& index_text, const std::string& source_name);

} // namespace kiv
