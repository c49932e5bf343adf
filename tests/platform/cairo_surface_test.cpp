// The graphics context drawn with Cairo into an image, read back pixel by pixel.
#include "platform/cairo_surface.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <gtest/gtest.h>

using namespace kiv;

namespace {

std::uint32_t pixel(cairo_surface_t* image, int x, int y)
{
    cairo_surface_flush(image);
    const auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

} // namespace

TEST(cairo_graphics, fills_rounded_paths_and_glows)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 60);
    cairo_t* cr = cairo_create(image);
    {
        platform::cairo_surface surface(cr);
        graphics_context gc(surface, 1.0);
        gc.colour = color(0xff2060a0);
        gc.fill_rect({10, 10, 20, 20});

        add_transformed_rounded_rect_path(surface, {50, 10, 40, 40}, affine_transform(), 10, 0, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_fill(cr);

        gc.glow_colour = color(0xffff0000);
        gc.glow_thickness(4);
        gc.glow_enabled(true);
        gc.colour = color(0xff00ff00);
        gc.fill_rect({20, 45, 10, 10});
        gc.glow_enabled(false);
    }
    EXPECT_EQ(pixel(image, 20, 20), 0xff2060a0u);
    EXPECT_EQ(pixel(image, 70, 30), 0xffffffffu) << "inside the rounded rectangle";
    EXPECT_EQ(pixel(image, 51, 11), 0u) << "cut off at the corner";
    EXPECT_EQ(pixel(image, 25, 50), 0xff00ff00u);
    EXPECT_GT(pixel(image, 18, 50) >> 24, 0u) << "the glow reaches outside the filled rectangle";
    EXPECT_EQ(pixel(image, 10, 50), 0u) << "but not far";
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

TEST(cairo_graphics, text_in_the_applications_own_font)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 120, 40);
    cairo_t* cr = cairo_create(image);
    {
        platform::cairo_surface surface(cr);
        graphics_context gc(surface, 1.0);
        gc.draw_string({4, 4}, "Hello", colors::white, font_t {"Ubuntu", 20, 0});
    }
    int ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ink += (pixel(image, x, y) >> 24) > 128 ? 1 : 0;
    EXPECT_GT(ink, 50);

    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoFontDescription* wanted = pango_font_description_from_string("Ubuntu 14");
    PangoFont* font = pango_font_map_load_font(map, context, wanted);
    ASSERT_NE(font, nullptr);
    PangoFontDescription* got = pango_font_describe(font);
    EXPECT_STREQ(pango_font_description_get_family(got), "Ubuntu");
    pango_font_description_free(got);
    pango_font_description_free(wanted);
    g_object_unref(font);
    g_object_unref(context);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}
