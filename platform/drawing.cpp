#include "platform/drawing.h"

#include <cairo.h>

#include <cmath>

namespace ns {

double roundedRectRadius(double width) noexcept
{
    return width < 16 ? static_cast<float>(width / 2) : 8.0;
}

void addRoundedRect(cairo_t* context, rect_t rect)
{
    const double r = roundedRectRadius(rect.width);
    const double minX = rect.x, minY = rect.y, maxX = rect.x + rect.width, maxY = rect.y + rect.height;
    const double midY = minY + rect.height / 2;
    // Each corner is an arc tangent to its two sides, as an arc to a point
    // through the corner draws it; the radius follows the width only.
    cairo_move_to(context, minX, midY);
    cairo_line_to(context, minX, minY + r);
    cairo_arc(context, minX + r, minY + r, r, M_PI, 1.5 * M_PI);
    cairo_line_to(context, maxX - r, minY);
    cairo_arc(context, maxX - r, minY + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(context, maxX, maxY - r);
    cairo_arc(context, maxX - r, maxY - r, r, 0, 0.5 * M_PI);
    cairo_line_to(context, minX + r, maxY);
    cairo_arc(context, minX + r, maxY - r, r, 0.5 * M_PI, M_PI);
    cairo_close_path(context);
}

text_attributes ubuntuAttributes()
{
    return { "Ubuntu", 14.0, true };
}

} // namespace ns
