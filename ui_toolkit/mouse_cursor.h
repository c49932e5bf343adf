#pragma once
// A cursor value: the platform's cursor object (made from an image and a hot
// spot, or a system cursor) plus, for system cursors, which one it is.
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/image.h"

#include <memory>

namespace kiv {

enum class system_mouse_cursor_type : int { arrow = 0, i_beam = 1, resize_left_right = 2 };

/// What the window needs to make its cursor: a system type or pixels and a hot spot.
struct mouse_cursor_impl_t
{
    bool owned = false;
    native_image pixels;
    tpoint<int> hotspot;
    /// The platform's cursor object once made (opaque here).
    mutable std::shared_ptr<void> cursor;
};

class mouse_cursor
{
public:
    /// The system arrow.
    mouse_cursor();
    explicit mouse_cursor(system_mouse_cursor_type type);
    /// A cursor showing the image; throws as image::create_native_image does.
    mouse_cursor(const kiv::image& picture, const tpoint<int>& hotspot);

    std::shared_ptr<const mouse_cursor_impl_t> impl;
    /// Null for a cursor made from an image.
    std::shared_ptr<const system_mouse_cursor_type> system_type;
};

} // namespace kiv
