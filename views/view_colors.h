#pragma once
// Colours shared by the preferences and about views.
#include "ui_toolkit/color.h"

namespace views {

/// The views' background: the application's background colour at the
/// luminosity the views start from, darkened twice.
kiv::color bg_color();

} // namespace views
