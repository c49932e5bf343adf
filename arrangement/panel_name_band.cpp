#include "arrangement/panel_name_band.h"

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
    const auto disc = [&](double cx, double cy) {
        discs.push_back({ float(cx - radius), float(cy - radius), float(2 * radius), float(2 * radius), float(cx),
                          float(cy), f, float(radius) });
    };
    const auto ring = [&](double cx, double cy) {
        rings.push_back({ float(cx - radius - 1), float(cy - radius - 1), float(2 * radius + 2), float(2 * radius + 2),
                          float(cx), float(cy), v, float(radius), 2.0f });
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

    disc(X + radius, Y + radius);
    disc(X + W - radius, Y + radius);
    disc(X + radius, B - radius);
    disc(X + W - radius, B - radius);
    if (hl)
    {
        ring(X + radius, Y + radius);
        ring(X + W - radius, Y + radius);
        ring(X + radius, B - radius);
        ring(X + W - radius, B - radius);
    }

    auto passes = make_pass_list(arena);
    passes.push_back(std::move(rects));
    passes.push_back(std::move(discs));
    passes.push_back(std::move(rings));
    return passes;
}

} // namespace event_surface
