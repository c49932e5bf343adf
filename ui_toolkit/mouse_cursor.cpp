#include "ui_toolkit/mouse_cursor.h"

namespace kiv {

mouse_cursor::mouse_cursor() : mouse_cursor(system_mouse_cursor_type::arrow) {}

mouse_cursor::mouse_cursor(system_mouse_cursor_type type)
    : impl(std::make_shared<mouse_cursor_impl_t>()),
      system_type(std::make_shared<const system_mouse_cursor_type>(type))
{
}

mouse_cursor::mouse_cursor(const kiv::image& picture, const tpoint<int>& hotspot)
{
    auto made = std::make_shared<mouse_cursor_impl_t>();
    made->owned = true;
    made->pixels = picture.create_native_image();
    made->hotspot = hotspot;
    impl = std::move(made);
}

} // namespace kiv
