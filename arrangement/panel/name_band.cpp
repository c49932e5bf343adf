#include "arrangement/panel/name_band.h"

namespace event_surface {

namespace {

constexpr double radius = 20;
constexpr double header = 30;

} // namespace

name_band_look name_band_colors(kiv::color track, kiv::color header_fill, kiv::color header_border, bool audible,
                                bool highlighted)
{
    name_band_look look;
    look.highlight = kiv::hover_shade(header_border);
    look.highlighted = highlighted;
    look.border = highlighted ? look.highlight : audible ? track : header_border;
    look.band = audible ? track.with_alpha(0xB3) : header_fill;
    return look;
}

kiv::render::pass_list name_band_passes(kiv::dyn_arena& arena, const name_band_look& look)
{
    using namespace kiv::render;
    auto rects = make_ops<op::fill_rect>(arena);
    auto discs = make_ops<op::fill_circle>(arena);
    auto rings = make_ops<op::stroke_circle>(arena);
    const double X = look.body.x, Y = look.body.y, W = look.body.w, B = look.bottom;
    const bool hl = look.highlighted;
    const kiv::color v = look.highlight, f = look.band;
    const auto rect = [&](double x, double y, double w, double h, kiv::color c) {
        rects.push_back({ float(x), float(y), float(w), float(h), c });
    };
    // Each corner's disc and ring are drawn only in the corner's square (x, y, radius,
    // radius), the part of the corner the band's rectangles leave open: a whole circle
    // would reach past the 30-point band into the panel below it.
    const auto disc = [&](double x, double y, double cx, double cy) {
        discs.push_back({ float(x), float(y), float(radius), float(radius), float(cx), float(cy), f, float(radius) });
    };
    const auto ring = [&](double x, double y, double cx, double cy) {
        rings.push_back({ float(x), float(y), float(radius), float(radius), float(cx), float(cy), v, float(radius),
                          2.0f });
    };

    rect(X, Y + header, W, look.border_width, look.border);
    if (hl)
        rect(X, Y + header, W, 2, v);
    rect(X + radius, Y, W - 2 * radius, radius, f);
    if (hl)
        rect(X + radius, Y, W - 2 * radius, 2, v);
    rect(X, Y + radius, W, header - radius, f);
    if (hl)
    {
        rect(X, Y + radius, 2, header - radius, v);
        rect(X + W - 2, Y + radius, 2, header - radius, v);
    }
    rect(X, B - header, W, 2, look.border);
    if (hl)
        rect(X, B - header, W, 2, v);
    rect(X + radius, B - radius, W - 2 * radius, radius, f);
    if (hl)
        rect(X + radius, B - 2, W - 2 * radius, 2, v);
    rect(X, B - header, W, header - radius, f);
    if (hl)
    {
        rect(X, B - header, 2, header - radius, v);
        rect(X + W - 2, B - header, 2, header - radius, v);
    }

    const double right = X + W - radius, top = Y, low = B - radius;
    disc(X, top, X + radius, Y + radius);
    disc(right, top, X + W - radius, Y + radius);
    disc(X, low, X + radius, B - radius);
    disc(right, low, X + W - radius, B - radius);
    if (hl)
    {
        ring(X, top, X + radius, Y + radius);
        ring(right, top, X + W - radius, Y + radius);
        ring(X, low, X + radius, B - radius);
        ring(right, low, X + W - radius, B - radius);
    }

    auto passes = make_pass_list(arena);
    passes.push_back(std::move(rects));
    passes.push_back(std::move(discs));
    passes.push_back(std::move(rings));
    return passes;
}

} // namespace event_surface
