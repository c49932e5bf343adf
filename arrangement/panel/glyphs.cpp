#include "arrangement/panel/glyphs.h"

#include "ui_toolkit/curve_helpers.h"

namespace event_surface::glyph {

std::string text(std::uint32_t code_point)
{
    return kiv::to_utf8(static_cast<char32_t>(code_point));
}

} // namespace event_surface::glyph
