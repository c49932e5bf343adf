#pragma once
// The toolkit's immediate drawing interface, for the node's render hooks and
// the rows of native menus: a stack of accumulated transforms, a colour and a
// line width set by callers, a glow drawn as a soft shadow, rectangles
// snapped to device pixels and text. The drawing itself goes to a surface of
// the platform layer (Cairo). Main thread only.
#include "ui_toolkit/affine_transform.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"

#include <array>
#include <string>
#include <vector>

namespace kiv {

/// A font of the platform's text drawing: its name ("Ubuntu"), size in points and
/// extra kerning between characters.
struct font_t
{
    std::string name = "Ubuntu";
    double size = 14.0;
    double kerning = 0.0;
};

/// What a graphics context draws on.
class drawing_surface
{
public:
    virtual ~drawing_surface() = default;
    virtual void save() = 0;
    virtual void restore() = 0;
    /// A soft shadow of every later fill, until restore(); blur in points.
    virtual void set_shadow(double blur, color c) = 0;
    virtual void fill_rect(const trect<double>& r, color c) = 0;
    virtual void fill_polygon(const std::array<tpoint<double>, 4>& corners, color c) = 0;
    /// Text whose layout box starts at the point (its top left), ending in an
    /// ellipsis where it is cut.
    virtual void draw_text(tpoint<double> at, const std::string& text, color c, const font_t& font) = 0;
    virtual void new_path() = 0;
    virtual void move_to(tpoint<double> p) = 0;
    virtual void line_to(tpoint<double> p) = 0;
    /// A corner arc of `radius` tangent to the lines current point - p1 and p1 - p2.
    virtual void arc_to(tpoint<double> p1, tpoint<double> p2, double radius) = 0;
    virtual void close_path() = 0;
};

/// A transform with the flag that asks fill_rect to snap to device pixels; the
/// product of two transforms never snaps.
struct context_transform
{
    affine_transform transform;
    bool snap = false;
};

class graphics_context
{
public:
    /// `device_scale`: device pixels per point (at least 1).
    graphics_context(drawing_surface& surface, double device_scale);

    /// Pushes the product of the current transform and `t` (or `t` itself on an
    /// empty stack); callers pop after drawing.
    graphics_context& push_transform(const context_transform& t);
    graphics_context& pop_transform();
    const context_transform& current() const noexcept { return transforms.back(); }

    /// Fills the rectangle, mapped through the current transform, in `colour`.
    graphics_context& fill_rect(const trect<double>& r);
    graphics_context& glow_enabled(bool on);
    graphics_context& glow_thickness(double t);
    graphics_context& draw_string(tpoint<double> at, const std::string& text, color c, const font_t& font);

    drawing_surface& surface;
    double device_scale;
    std::vector<context_transform> transforms;
    color colour = colors::black;
    double line_width = 0.0;
    color glow_colour = colors::white;
    double glow_thickness_ = 0.0;
    bool glow_enabled_ = false;
};

/// Corners on device pixels, moved by half the line width; left alone when the
/// quadrilateral is not axis-aligned.
std::array<tpoint<double>, 4> round_points(std::array<tpoint<double>, 4> corners, double line_width, double scale);

/// Adds a closed path of the rectangle with rounded corners, mapped through the
/// transform; a radius below 2 points gives the snapped polygon.
void add_transformed_rounded_rect_path(drawing_surface& surface, const trect<double>& r, const affine_transform& t,
                                       double radius, double line_width, double device_scale);

} // namespace kiv
