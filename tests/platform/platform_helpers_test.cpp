#include "base/resources.h"
#include "platform/drawing.h"
#include "platform/first_window_frame.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <cairo.h>

#include <cstdlib>
#include <fstream>

namespace fs = boost::filesystem;

TEST(PlatformHelpers, ResourcePathUsesTheLastExtensionAsType)
{
    const auto folder = fs::temp_directory_path() / fs::unique_path("res-%%%%%%");
    fs::create_directories(folder);
    std::ofstream(folder / "a.b.png") << "x";
    std::ofstream(folder / "font_db.dat") << "x";
    const char* previous = std::getenv("VYR_RESOURCES");
    const std::string saved = previous != nullptr ? previous : "";
    ::setenv("VYR_RESOURCES", folder.c_str(), 1);

    EXPECT_EQ(qv::resource_path("a.b", "png"), (folder / "a.b.png").string());
    EXPECT_EQ(qv::resource_path(fs::path("a.b.png")), folder / "a.b.png");
    EXPECT_EQ(qv::resource_path(fs::path("font_db.dat")), folder / "font_db.dat");
    EXPECT_EQ(qv::resource_path("missing", "png"), "");
    EXPECT_EQ(qv::resource_path(fs::path("a.png")), fs::path());

    ::setenv("VYR_RESOURCES", saved.c_str(), 1);
    fs::remove_all(folder);
}

TEST(PlatformHelpers, RoundedRectRadiusFollowsTheWidthOnly)
{
    EXPECT_EQ(ns::roundedRectRadius(10), 5.0);
    EXPECT_EQ(ns::roundedRectRadius(40), 8.0);
    EXPECT_EQ(ns::roundedRectRadius(16), 8.0);
}

TEST(PlatformHelpers, RoundedRectFillsItsInteriorAndCutsItsCorners)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 60, 30);
    cairo_t* context = cairo_create(surface);
    ns::addRoundedRect(context, { 10, 5, 40, 20 });
    EXPECT_TRUE(cairo_in_fill(context, 30, 15));
    EXPECT_TRUE(cairo_in_fill(context, 11, 15));    // left edge at mid height
    EXPECT_FALSE(cairo_in_fill(context, 10.5, 5.5)); // corner cut off
    EXPECT_FALSE(cairo_in_fill(context, 49.5, 24.5));
    EXPECT_TRUE(cairo_in_fill(context, 13, 8));      // inside the corner arc
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

TEST(PlatformHelpers, TheFirstWindowIsFittedIntoTheWorkArea)
{
    struct Case { kiv::trect<int> area; kiv::trect<int> expected; };
    for (const auto& c : {
             Case { { 0, 0, 1280, 800 }, { 128, 16, 1024, 768 } },
             Case { { 0, 27, 1920, 1053 }, { 448, 169, 1024, 768 } }, // below a top panel
             Case { { 0, 0, 800, 500 }, { 67, 0, 666, 500 } },       // 1600 x 1000 at scale 2
             Case { { 1280, 0, 1024, 768 }, { 1280, 0, 1024, 768 } }, // a second monitor, just fitting
             Case { { 0, 0, 600, 400 }, { 0, 0, 640, 480 } },         // smaller than the minimum
         })
        EXPECT_EQ(platform::first_window_frame(c.area, { 1024, 768 }, { 640, 480 }), c.expected)
            << c.area.w << "x" << c.area.h;
}
