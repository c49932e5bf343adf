#pragma once
// The drawing primitives of a frame. The renderer uploads an op vector as
// per-instance vertex data unchanged, so every record is packed 4-byte
// fields in this order. Positions and sizes are window points.
#include "ui_toolkit/color.h"

#include <cstdint>

namespace kiv::render::op {

struct fill_rect { float x, y, w, h; kiv::color color; };
struct glow_horz_rect { float x, y, w, h; kiv::color color; float thickness; };
struct glow_vert_rect { float x, y, w, h; kiv::color color; float thickness; };
/// Fills the part of the disc that lies inside the quad.
struct fill_circle { float x, y, w, h, cx, cy; kiv::color color; float radius; };
struct stroke_circle { float x, y, w, h, cx, cy; kiv::color color; float radius, width; };
struct glow_circle { float x, y, w, h, cx, cy, radius, thickness; kiv::color color; };
/// One glyph quad from the glyph atlas; (u, v) origin and (du, dv) size of its atlas rectangle.
struct stroke_glyph { float x, y, w, h, u, v, du, dv; kiv::color color; };
/// A rectangle of the image atlas; (u, v, du, dv) in normalised texture coordinates.
struct texture_rect { float x, y, w, h, u, v, du, dv; };
struct col_texture_rect { float x, y, w, h, u, v, du, dv; kiv::color color; };
struct wave_texture_rect { float x, y, w, h, start, half, span, reserved; kiv::color color; std::int32_t row; };
struct triangle_vertex { float x, y; kiv::color color; };

static_assert(sizeof(fill_rect) == 20 && sizeof(glow_horz_rect) == 24 && sizeof(glow_vert_rect) == 24);
static_assert(sizeof(fill_circle) == 32 && sizeof(stroke_circle) == 36 && sizeof(glow_circle) == 36);
static_assert(sizeof(stroke_glyph) == 36 && sizeof(texture_rect) == 32 && sizeof(col_texture_rect) == 36);
static_assert(sizeof(wave_texture_rect) == 40 && sizeof(triangle_vertex) == 12);

} // namespace kiv::render::op
