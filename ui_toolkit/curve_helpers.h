#pragma once
// Evaluation of the cubic Bézier segments of automation curves. The engine's
// automation playback (audio thread) and the curve editor (main thread) call
// the same code, so what the editor draws is what the engine plays.
#include "ui_toolkit/geometry.h"

#include <glm/mat4x4.hpp>

#include <string>

namespace kiv {

/// Columns (1, 0, 0, 0), (−3, 3, 0, 0), (3, −6, 3, 0), (−1, 3, −3, 1): times
/// (1, t, t², t³) it gives the four cubic Bernstein weights. Constant after
/// static initialisation.
extern const glm::mat4 cubic_bernstein_matrix;

/// The y of the curve p0..p3 at the parameter whose x lies within 0.01 of x;
/// NaN when no such parameter is found. Pure: never throws, never allocates,
/// safe on any thread, the audio thread included.
double bezier_curve_y_at_x(const tpoint<double>& p0, const tpoint<double>& p1,
                           const tpoint<double>& p2, const tpoint<double>& p3, double x) noexcept;

/// The parameter t in [0, 1] whose x lies within 0.01 of x (only the x of the
/// control points is read). Throws std::runtime_error("bad bezier curve") when
/// none is found.
double bezier_curve_t_at_x(const tpoint<double>& p0, const tpoint<double>& p1,
                           const tpoint<double>& p2, const tpoint<double>& p3, double x);

/// The UTF-8 encoding of one code point (1 to 4 bytes). Throws
/// utf8::invalid_code_point above U+10FFFF and for surrogates.
std::string to_utf8(char32_t code_point);

} // namespace kiv
