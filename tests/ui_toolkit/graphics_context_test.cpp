// The immediate drawing context: transforms, pixel snapping, the glow's state
// and the rounded-rectangle path, recorded from the calls it makes.
#include "ui_toolkit/graphics_context.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kiv;

namespace {

struct recording_surface final : drawing_surface
{
    std::vector<std::string> calls;
    std::array<tpoint<double>, 4> polygon {};
    trect<double> rect;
    double radius_used = -1;

    void save() override { calls.push_back("save"); }
    void restore() override { calls.push_back("restore"); }
    void set_shadow(double blur, color) override { calls.push_back("shadow " + std::to_string(int(blur))); }
    void fill_rect(const trect<double>& r, color) override
    {
        rect = r;
        calls.push_back("rect");
    }
    void fill_polygon(const std::array<tpoint<double>, 4>& p, color) override
    {
        polygon = p;
        calls.push_back("polygon");
    }
    void draw_text(tpoint<double>, const std::string& text, color, const font_t&) override { calls.push_back(text); }
    void new_path() override { calls.push_back("new"); }
    void move_to(tpoint<double>) override { calls.push_back("move"); }
    void line_to(tpoint<double>) override { calls.push_back("line"); }
    void arc_to(tpoint<double>, tpoint<double>, double r) override
    {
        radius_used = r;
        calls.push_back("arc");
    }
    void close_path() override { calls.push_back("close"); }
};

} // namespace

TEST(graphics_context, transforms_compose_and_rectangles_snap_only_when_asked)
{
    recording_surface surface;
    graphics_context gc(surface, 2.0);
    gc.push_transform({affine_transform::translation(10, 0), false});
    gc.push_transform({affine_transform::scaling(2, 2), true});
    EXPECT_EQ(gc.current().transform.map(tpoint<double> {1, 1}), (tpoint<double> {12, 2}));
    EXPECT_FALSE(gc.current().snap) << "a product never snaps";
    gc.pop_transform();
    EXPECT_EQ(gc.current().transform.map(tpoint<double> {1, 1}), (tpoint<double> {11, 1}));

    graphics_context plain(surface, 2.0);
    plain.fill_rect({0.3, 0.3, 10, 10});
    EXPECT_EQ(surface.rect, (trect<double> {0.3, 0.3, 10, 10}));

    graphics_context snapping(surface, 2.0);
    snapping.transforms.back().snap = true;
    snapping.fill_rect({0.3, 0.3, 10, 10});
    EXPECT_EQ(surface.polygon, (std::array<tpoint<double>, 4> {{{0.5, 0.5}, {10.5, 0.5}, {10.5, 10.5}, {0.5, 10.5}}}));

    const std::array<tpoint<double>, 4> rotated {{{0.3, 0}, {1.3, 1.1}, {0.2, 2.2}, {-0.8, 1.1}}};
    EXPECT_EQ(round_points(rotated, 1, 2), rotated);
}

TEST(graphics_context, the_glow_saves_once_and_restores_once)
{
    recording_surface surface;
    graphics_context gc(surface, 1.0);
    gc.glow_thickness(6);
    gc.glow_enabled(true);
    gc.glow_enabled(true);
    gc.glow_enabled(false);
    gc.glow_enabled(false);
    EXPECT_EQ(surface.calls, (std::vector<std::string> {"shadow 6", "save", "shadow 6", "restore"}));
}

TEST(graphics_context, rounded_paths_limit_their_radius)
{
    recording_surface surface;
    add_transformed_rounded_rect_path(surface, {0, 0, 3, 20}, affine_transform(), 10, 1, 1);
    EXPECT_DOUBLE_EQ(surface.radius_used, 3);
    EXPECT_EQ(std::count(surface.calls.begin(), surface.calls.end(), "arc"), 4);
    EXPECT_EQ(surface.calls.back(), "close");

    surface.calls.clear();
    add_transformed_rounded_rect_path(surface, {0, 0, 30, 1.5}, affine_transform(), 10, 1, 1);
    EXPECT_EQ(surface.calls, (std::vector<std::string> {"new", "move", "line", "line", "line", "close"}))
        << "below 2 points the corners are not rounded";
}
