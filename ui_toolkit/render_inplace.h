#pragma once
// Builders that cut rounded rectangles, borders, glows and strings into ops
// appended to arena vectors. They allocate nothing but the vectors' growth.
#include "ui_toolkit/font.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/render_pass.h"

#include <string_view>

namespace kiv::render {
namespace inplace {

/// The rounded rectangle's straight parts (the whole rectangle when r is 0).
void fill_rect_non_corner_ops(arena_vector<op::fill_rect>& ops, const trect<double>& r, double radius, color c);
/// The four quarter discs, top left, top right, bottom right, bottom left; nothing unless radius > 0.
void fill_rect_corner_ops(arena_vector<op::fill_circle>& ops, const trect<double>& r, double radius, color c);
/// The four straight border edges of `width`, the rectangle first shrunk by `inset`.
void stroke_rect_non_corner_ops(arena_vector<op::fill_rect>& ops, const trect<double>& r, double radius, color c,
                                double width, double inset);
/// The four corner arcs of radius (radius - inset); nothing unless that is > 0.
void stroke_rect_corner_ops(arena_vector<op::stroke_circle>& ops, const trect<double>& r, double radius, color c,
                            double width, double inset);
/// Glow strips above and below; nothing unless thickness > 0.
void glow_rect_horz_ops(arena_vector<op::glow_horz_rect>& ops, const trect<double>& r, color c, double radius,
                        double thickness, double border_width);
/// Glow strips left and right; nothing unless thickness > 0.
void glow_rect_vert_ops(arena_vector<op::glow_vert_rect>& ops, const trect<double>& r, color c, double radius,
                        double thickness, double border_width);
/// The four glowing corners, always.
void glow_rect_corner_ops(arena_vector<op::glow_circle>& ops, const trect<double>& r, color c, double radius,
                          double thickness, double border_width);

} // namespace inplace

/// One glyph op per laid-out character: the run starts at the rectangle's left edge
/// with its baseline on the rectangle's bottom edge.
void string_at_ops_in_place(arena_vector<op::stroke_glyph>& ops, const trect<double>& r, std::string_view text,
                            const font::font_descr_t& font, color c, double size, double advance_scale,
                            double kerning_scale);

} // namespace kiv::render
