#pragma once
// Colours shared by the preferences and about views.
#include "ui_toolkit/color.h"

namespace views {

/// The preferences' shade: the Back button's pressed look, odd list rows (at alpha 0x1a).
inline constexpr kiv::color bg {0xff272e38u};
/// Titles, labels, borders and list frames of the preferences.
inline constexpr kiv::color tc {0xff7589a0u};
inline constexpr kiv::color odd_row_fill {0xff272e38u};

/// The views' background: the application's background colour at the
/// luminosity the views start from, darkened twice.
kiv::color bg_color();

} // namespace views
