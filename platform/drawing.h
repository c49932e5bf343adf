#pragma once
// Two drawing helpers for the platform's own drawing path (Cairo).
#include <string>

typedef struct _cairo cairo_t;

namespace ns {

struct rect_t
{
    double x, y, width, height;
};

/// The corner radius of addRoundedRect: half the width below 16, else 8.
double roundedRectRadius(double width) noexcept;

/// Adds a closed rounded rectangle to the context's current path.
void addRoundedRect(cairo_t* context, rect_t rect);

/// Text attributes for native menu item titles.
struct text_attributes
{
    std::string fontFamily;
    double points;
    bool truncateTail;
};

/// Ubuntu at 14 points, truncated at the tail.
text_attributes ubuntuAttributes();

} // namespace ns
