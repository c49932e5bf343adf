#include "platform/cairo_surface.h"

#include "base/resources.h"

#include <boost/filesystem/operations.hpp>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

void set_colour(cairo_t* cr, kiv::color c, double alpha_scale = 1.0)
{
    cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0 * alpha_scale);
}

// Outlines per glow; more look no softer at the sizes the interface uses.
constexpr int glow_rings = 4;

// The application's own fonts ("Ubuntu", "Ubuntu Mono", "Material Icons") become
// known to Pango by name, once, before its first text.
void register_application_fonts()
{
    static const bool registered = [] {
        boost::system::error_code error;
        for (boost::filesystem::directory_iterator it(qv::resource_folder() / "fonts", error), end; !error && it != end;
             it.increment(error))
            if (it->path().extension() == ".ttf")
                FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(it->path().c_str()));
        return true;
    }();
    (void)registered;
}

} // namespace

void cairo_surface::save()
{
    cairo_save(cr_);
    saved_.push_back(shadow_);
}

void cairo_surface::restore()
{
    cairo_restore(cr_);
    if (!saved_.empty())
    {
        shadow_ = saved_.back();
        saved_.pop_back();
    }
}

void cairo_surface::set_shadow(double blur, kiv::color c)
{
    shadow_ = {blur, c};
}

void cairo_surface::fill_current_path_(kiv::color c)
{
    if (shadow_.blur > 0 && shadow_.colour.alpha() > 0)
    {
        cairo_save(cr_);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        for (int i = glow_rings; i >= 1; --i)
        {
            set_colour(cr_, shadow_.colour, 1.0 / (glow_rings + 1));
            cairo_set_line_width(cr_, 2.0 * shadow_.blur * i / glow_rings);
            cairo_stroke_preserve(cr_);
        }
        cairo_restore(cr_);
    }
    set_colour(cr_, c);
    cairo_fill(cr_);
}

void cairo_surface::fill_rect(const kiv::trect<double>& r, kiv::color c)
{
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.w, r.h);
    fill_current_path_(c);
}

void cairo_surface::fill_polygon(const std::array<kiv::tpoint<double>, 4>& p, kiv::color c)
{
    cairo_new_path(cr_);
    cairo_move_to(cr_, p[0].x, p[0].y);
    for (int i = 1; i < 4; ++i)
        cairo_line_to(cr_, p[std::size_t(i)].x, p[std::size_t(i)].y);
    cairo_close_path(cr_);
    fill_current_path_(c);
}

void cairo_surface::draw_text(kiv::tpoint<double> at, const std::string& text, kiv::color c, const kiv::font_t& font)
{
    register_application_fonts();
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    PangoFontDescription* description = pango_font_description_from_string(font.name.c_str());
    pango_font_description_set_absolute_size(description, font.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (font.kerning != 0)
    {
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(int(font.kerning * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    set_colour(cr_, c);
    cairo_move_to(cr_, at.x, at.y);
    pango_cairo_show_layout(cr_, layout);
    pango_font_description_free(description);
    g_object_unref(layout);
}

void cairo_surface::new_path()
{
    cairo_new_path(cr_);
}

void cairo_surface::move_to(kiv::tpoint<double> p)
{
    cairo_move_to(cr_, p.x, p.y);
}

void cairo_surface::line_to(kiv::tpoint<double> p)
{
    cairo_line_to(cr_, p.x, p.y);
}

void cairo_surface::arc_to(kiv::tpoint<double> p1, kiv::tpoint<double> p2, double radius)
{
    double x0 = 0, y0 = 0;
    if (!cairo_has_current_point(cr_))
    {
        cairo_move_to(cr_, p1.x, p1.y);
        return;
    }
    cairo_get_current_point(cr_, &x0, &y0);
    // The arc tangent to both lines: from the corner p1, along each line by
    // radius / tan(half the angle between them).
    const double ax = x0 - p1.x, ay = y0 - p1.y, bx = p2.x - p1.x, by = p2.y - p1.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0 || radius <= 0)
    {
        cairo_line_to(cr_, p1.x, p1.y);
        return;
    }
    const double ux = ax / la, uy = ay / la, vx = bx / lb, vy = by / lb;
    const double cosine = std::clamp(ux * vx + uy * vy, -1.0, 1.0);
    const double angle = std::acos(cosine);
    if (angle < 1e-9 || std::abs(angle - M_PI) < 1e-9)
    {
        cairo_line_to(cr_, p1.x, p1.y);
        return;
    }
    const double along = radius / std::tan(angle / 2);
    const double t1x = p1.x + ux * along, t1y = p1.y + uy * along;
    const double t2x = p1.x + vx * along, t2y = p1.y + vy * along;
    const double bisx = ux + vx, bisy = uy + vy, bl = std::hypot(bisx, bisy);
    const double centre = radius / std::sin(angle / 2);
    const double cx = p1.x + bisx / bl * centre, cy = p1.y + bisy / bl * centre;
    const double start = std::atan2(t1y - cy, t1x - cx), end = std::atan2(t2y - cy, t2x - cx);
    cairo_line_to(cr_, t1x, t1y);
    // Turning from the first line to the second decides the arc's direction.
    if (ux * vy - uy * vx > 0)
        cairo_arc_negative(cr_, cx, cy, radius, start, end);
    else
        cairo_arc(cr_, cx, cy, radius, start, end);
}

void cairo_surface::close_path()
{
    cairo_close_path(cr_);
}

double device_scale()
{
    static const double scale = [] {
        double largest = 1.0;
        if (GdkDisplay* display = gdk_display_get_default())
            for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
                largest = std::max(largest, double(gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, i))));
        return largest;
    }();
    return scale;
}

} // namespace platform
