#pragma once
// The graphics context's drawing on Cairo, text through Pango. Cairo has no
// shadows: a glow is drawn as a few widening, fading outlines under each fill.
// Main thread only.
#include "ui_toolkit/graphics_context.h"

typedef struct _cairo cairo_t;

namespace platform {

class cairo_surface final : public kiv::drawing_surface
{
public:
    /// Draws into `context`, which the caller owns and keeps alive.
    explicit cairo_surface(cairo_t* context) : cr_(context) {}

    void save() override;
    void restore() override;
    void set_shadow(double blur, kiv::color c) override;
    void fill_rect(const kiv::trect<double>& r, kiv::color c) override;
    void fill_polygon(const std::array<kiv::tpoint<double>, 4>& corners, kiv::color c) override;
    void draw_text(kiv::tpoint<double> at, const std::string& text, kiv::color c, const kiv::font_t& font) override;
    void new_path() override;
    void move_to(kiv::tpoint<double> p) override;
    void line_to(kiv::tpoint<double> p) override;
    void arc_to(kiv::tpoint<double> p1, kiv::tpoint<double> p2, double radius) override;
    void close_path() override;

private:
    void fill_current_path_(kiv::color c);

    struct shadow_t
    {
        double blur = 0;
        kiv::color colour;
    };
    cairo_t* cr_;
    shadow_t shadow_;
    std::vector<shadow_t> saved_;
};

/// The largest of 1 and the scale factor of every monitor.
double device_scale();

} // namespace platform
