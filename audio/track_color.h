#pragma once
// Track colours made from a hue: 40 % of the pure hue mixed with 60 % of the
// same hue at a fixed CIE lightness, so that every hue reads equally bright
// on the lanes. The arithmetic is fixed to the last bit, so that the same hue
// always gives the same stored colour.
#include <cstdint>

namespace Audio {

/// The ARGB colour for hue `h`, a fraction of the colour circle taken modulo 1.
std::uint32_t track_color_for_hue(double h);

} // namespace Audio
