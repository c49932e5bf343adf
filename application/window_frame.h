#pragma once
// The main window's frame as the settings keep it ("windowRect"): four
// numbers x, y, w, h, y growing upwards, restored once per run when enough
// of it lies on the screen.
#include "ui_toolkit/geometry.h"

#include <optional>
#include <string>

namespace Application {

/// "x,y,w,h", each number with "%.*g" at precision 17 (1280.0 is "1280").
std::string window_rect_text(const kiv::trect<double>& frame);

/// The frame of a stored text when it reads as four numbers, each followed by
/// one character that is not white space, and when the window is at least 640
/// by 480 with at least 50 points of it on a screen of that size; else nothing.
std::optional<kiv::trect<double>> restorable_window_rect(const std::string& text, const kiv::tsize<double>& screen);

} // namespace Application
