#pragma once
// A picture value: an owned pixel image, a sprite of the stage's atlas or an
// icon glyph. Named sprites are the only kind the toolkit draws; a named
// image must not outlive the stage whose library it points into.
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"

#include <boost/gil/image.hpp>
#include <boost/gil/typedefs.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace kiv {

class image_library_t;
namespace font {
class library_t;
struct font_descr_t;
} // namespace font

/// A code point of the icon font ("Material Icons Regular").
enum class icon : std::uint32_t {};

struct named_image_t
{
    const image_library_t* library = nullptr;
    std::int32_t index = 0;
    /// The tint; transparent means untinted.
    kiv::color color = colors::transparent;
};

struct icon_image_t
{
    const font::library_t* library = nullptr;
    const font::font_descr_t* font = nullptr;
    char32_t code_point = 0;
    double size_pt = 0.0;
    kiv::color color = colors::transparent;
};

/// Pixels handed to the platform for cursors and menu icons: one RGBA
/// representation per resolution, all of the same picture.
struct native_image
{
    struct representation
    {
        int width = 0;
        int height = 0;
        /// width * height * 4 bytes, rows top to bottom, R G B A.
        std::vector<std::uint8_t> rgba;
    };
    /// Size in points.
    tsize<int> size;
    std::vector<representation> representations;
};

using pixel_image_t = boost::gil::rgba8_image_t;

class image : public std::variant<pixel_image_t, named_image_t, icon_image_t>
{
public:
    using variant::variant;

    /// Named: its entry's point size; pixel: its pixel size. Throws
    /// std::bad_variant_access for an icon, std::out_of_range for a bad entry index.
    tsize<int> size() const;

    /// A named image carries its 1x and its 2x pixels, each at the untrimmed
    /// source size with the frame copied at its trim offset; a pixel image carries
    /// its pixels. Throws as size() does.
    native_image create_native_image() const;
};

} // namespace kiv
