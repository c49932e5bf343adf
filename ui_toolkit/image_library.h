#pragma once
// The stage's sprite index and sprite atlas: sprites by name, each with its
// point size and the atlas rectangles of its 1x and 2x pixels. Read once at
// start-up, never changed.
#include "ui_toolkit/geometry.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kiv {
namespace library {

/// Where one resolution of a sprite lies in the atlas, in atlas pixels.
struct sprite_frame_t
{
    std::int32_t frame_x = 0, frame_y = 0, frame_w = 0, frame_h = 0;
    /// Where the frame's top-left corner lies inside the untrimmed sprite.
    std::int32_t offset_x = 0, offset_y = 0;
    /// The untrimmed sprite's size.
    std::int32_t source_w = 0, source_h = 0;
};

struct entry_t
{
    std::string name;
    /// Size in points.
    tsize<std::int32_t> size;
    sprite_frame_t at_1x;
    sprite_frame_t at_2x;
};

} // namespace library

class image_library_t
{
public:
    /// Entry 0 is the whole atlas, named "atlas".
    std::vector<library::entry_t> entries;
    std::unordered_map<std::string, std::int32_t> index_of;
    boost::gil::rgba8_image_t atlas;
};

} // namespace kiv
