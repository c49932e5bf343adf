#include "ui_toolkit/image.h"

#include "ui_toolkit/image_library.h"

#include <boost/gil.hpp>

#include <algorithm>

namespace kiv {
namespace {

const library::entry_t& entry_of(const named_image_t& n)
{
    if (n.library == nullptr)
        throw std::out_of_range("image has no library");
    return n.library->entries.at(std::size_t(n.index));
}

// Copies the frame's atlas pixels to the trim offset of a source-sized buffer.
// Both the buffer and the atlas bound the copy, whatever the index says.
native_image::representation sprite_pixels(const library::sprite_frame_t& f, const pixel_image_t& atlas)
{
    native_image::representation rep;
    rep.width = std::max(0, f.source_w);
    rep.height = std::max(0, f.source_h);
    rep.rgba.assign(std::size_t(rep.width) * std::size_t(rep.height) * 4, 0);
    const auto view = boost::gil::const_view(atlas);
    for (int row = 0; row < f.frame_h; ++row)
    {
        const int sy = f.frame_y + row, dy = f.offset_y + row;
        if (sy < 0 || sy >= int(view.height()) || dy < 0 || dy >= rep.height)
            continue;
        for (int col = 0; col < f.frame_w; ++col)
        {
            const int sx = f.frame_x + col, dx = f.offset_x + col;
            if (sx < 0 || sx >= int(view.width()) || dx < 0 || dx >= rep.width)
                continue;
            const auto& p = view(sx, sy);
            std::uint8_t* out = &rep.rgba[(std::size_t(dy) * std::size_t(rep.width) + std::size_t(dx)) * 4];
            out[0] = boost::gil::get_color(p, boost::gil::red_t());
            out[1] = boost::gil::get_color(p, boost::gil::green_t());
            out[2] = boost::gil::get_color(p, boost::gil::blue_t());
            out[3] = boost::gil::get_color(p, boost::gil::alpha_t());
        }
    }
    return rep;
}

} // namespace

tsize<int> image::size() const
{
    if (const auto* n = std::get_if<named_image_t>(this))
    {
        const auto& e = entry_of(*n);
        return {e.size.w, e.size.h};
    }
    const auto& pixels = std::get<pixel_image_t>(*this);
    return {int(pixels.width()), int(pixels.height())};
}

native_image image::create_native_image() const
{
    native_image result;
    result.size = size();
    if (const auto* n = std::get_if<named_image_t>(this))
    {
        const auto& e = entry_of(*n);
        result.representations.push_back(sprite_pixels(e.at_1x, n->library->atlas));
        result.representations.push_back(sprite_pixels(e.at_2x, n->library->atlas));
        return result;
    }
    const auto& pixels = std::get<pixel_image_t>(*this);
    library::sprite_frame_t whole {0, 0, int(pixels.width()), int(pixels.height()), 0, 0, int(pixels.width()),
                                   int(pixels.height())};
    result.representations.push_back(sprite_pixels(whole, pixels));
    return result;
}

} // namespace kiv
