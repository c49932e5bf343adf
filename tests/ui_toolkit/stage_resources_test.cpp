// The stage's resources: the files the build generates read back through the
// stage's own readers, and damaged files rejected with a clear error.
#include "base/resources.h"
#include "tests/support/environment.h"
#include "ui_toolkit/font_database.h"
#include "ui_toolkit/glyph_layout.h"
#include "ui_toolkit/png_image.h"
#include "ui_toolkit/resource_error.h"
#include "ui_toolkit/sprite_index.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <boost/gil.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace kiv;
using testing::HasSubstr;

namespace {

boost::filesystem::path resource(const std::string& file)
{
    return qv::resource_path(boost::filesystem::path(file));
}

std::unique_ptr<stage> generated_stage()
{
    return std::make_unique<stage>(resource("font_db.dat"), resource("font_atlas.png"),
                                   resource("image_atlas.json"), resource("image_atlas.png"));
}

void write_file(const boost::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file.string(), std::ios::binary) << bytes;
}

template <class F>
std::string resource_error_of(F&& f)
{
    try
    {
        f();
    }
    catch (const resource_error& e)
    {
        return e.what();
    }
    return "no error";
}

font::font_pack_t small_pack()
{
    font::font_descr_t f;
    f.family = "Ubuntu";
    f.style = "Regular";
    f.ascender = 0.9;
    f.descender = -0.2;
    f.padding_x = f.padding_y = 0.125;
    f.reserved_b = {1, 2, 3, 4};
    f.code_points = {'A', 'V'};
    f.glyphs.resize(2);
    f.glyphs[0].advance = 0.6;
    f.glyphs[0].kerning = {{1, -0.05}};
    f.glyphs[1].advance = 0.55;
    f.glyphs[1].atlas_x1 = 0.25;
    font::font_pack_t pack;
    pack.fonts.push_back(f);
    pack.reserved_a = 7;
    pack.reserved_b = -3;
    return pack;
}

} // namespace

TEST(stage_resources, generated_files_load_with_every_named_font_and_sprite)
{
    auto s = generated_stage();
    for (const char* name : {"Ubuntu Regular", "Ubuntu Bold", "Ubuntu Light", "Ubuntu Medium", "Ubuntu Mono Regular",
                             "Audiowide Regular", "Material Icons Regular", "material icons regular"})
        EXPECT_NE(s->font_library.find_font(name), nullptr) << name;

    const auto& regular = *s->font_library.find_font("Ubuntu Regular");
    EXPECT_GT(regular.ascender, 0.5);
    EXPECT_LT(regular.descender, 0.0);
    EXPECT_TRUE(std::is_sorted(regular.code_points.begin(), regular.code_points.end()));
    // Glyph quads are the ink box grown by the padding: the atlas cell of 'H' must be
    // as wide, in atlas pixels, as that quad is at the atlas's own rendering size.
    const int h = font::glyph_index_for(regular, 'H');
    ASSERT_GE(h, 0);
    const auto& glyph = regular.glyphs[std::size_t(h)];
    EXPECT_GT(glyph.width, 0.3);
    EXPECT_GT(glyph.advance, glyph.width);
    const double atlas_w = double(s->font_library.atlas.width());
    const double cell_px = (glyph.atlas_x1 - glyph.atlas_x0) * atlas_w;
    const double quad_em = glyph.width + 2 * regular.padding_x;
    EXPECT_NEAR(cell_px / quad_em, 48.0, 0.01);
    // Ubuntu kerns "AV".
    const auto& a = regular.glyphs[std::size_t(font::glyph_index_for(regular, 'A'))];
    const int v = font::glyph_index_for(regular, 'V');
    EXPECT_TRUE(std::any_of(a.kerning.begin(), a.kerning.end(),
                            [&](const font::kerning_t& k) { return k.right == v && k.amount < 0; }));

    const auto& icons = *s->font_library.find_font("Material Icons Regular");
    for (char32_t cp : {0xE5C5u, 0xE834u, 0xE835u, 0xE145u, 0xE8ACu})
        EXPECT_TRUE(std::binary_search(icons.code_points.begin(), icons.code_points.end(), std::uint32_t(cp)))
            << std::hex << std::uint32_t(cp);

    // Every sprite the views ask for, with its size in points from the 2x frame.
    const std::pair<const char*, tsize<std::int32_t>> sprites[] = {
        {"play", {55, 55}}, {"play-active", {55, 55}}, {"start-pressed", {55, 55}}, {"rec-hover", {55, 55}},
        {"kill-dark", {55, 20}}, {"flash-mid", {55, 20}}, {"arrow-active", {55, 55}}, {"redpen-hover", {55, 55}},
        {"greenpen-pressed", {55, 55}}, {"zoom", {55, 55}}, {"add-hover", {40, 40}},
        {"track-type-icon-instrument", {20, 20}}, {"track-onoff-active", {20, 20}}, {"track-solo-hover", {20, 20}},
        {"track-audition-inactive", {20, 20}}, {"track-menu-normal", {20, 20}}, {"track-hoveraudition-on", {10, 10}},
        {"au_icon", {16, 16}}, {"vst_icon", {16, 16}}, {"vst3_icon", {16, 16}}, {"qv_icon", {16, 16}},
        {"vantor-doc-icon_16x16", {16, 16}}, {"vantor-doc-icon_512x512", {512, 512}},
        {"brevant-logo-blue", {250, 17}}, {"vyr2logo", {200, 60}}, {"volume_slider_chrome", {55, 250}},
        {"redcursor", {24, 24}}, {"greencursor", {24, 24}}, {"zoom-cursor", {24, 24}}};
    const auto& lib = s->image_library;
    for (const auto& [name, size] : sprites)
    {
        const auto img = s->named_image(name);
        const auto& entry = lib.entries.at(std::size_t(std::get<named_image_t>(img).index));
        EXPECT_EQ(entry.size, size) << name;
        EXPECT_EQ(entry.at_1x.source_w, size.w) << name;
        EXPECT_GT(entry.at_1x.frame_w, 0) << name;
        EXPECT_LE(entry.at_1x.frame_x + entry.at_1x.frame_w, int(lib.atlas.width())) << name;
    }
    EXPECT_EQ(std::get<named_image_t>(s->named_image("atlas")).index, 0);
    EXPECT_EQ(lib.entries[0].size, (tsize<std::int32_t> {int(lib.atlas.width()), int(lib.atlas.height())}));
    EXPECT_THROW(s->named_image("Play"), std::out_of_range);
}

TEST(stage_resources, font_database_round_trips_and_rejects_damage)
{
    const auto bytes = font::serialize_font_pack(small_pack());
    const auto pack = font::parse_font_pack(bytes, "test");
    ASSERT_EQ(pack.fonts.size(), 1u);
    EXPECT_EQ(pack.reserved_a, 7);
    EXPECT_EQ(pack.reserved_b, -3);
    EXPECT_EQ(pack.fonts[0].reserved_b[3], 4);
    EXPECT_EQ(pack.fonts[0].glyphs[0].kerning[0].right, 1);
    EXPECT_DOUBLE_EQ(pack.fonts[0].glyphs[1].atlas_x1, 0.25);

    // Zero fonts and the trailer load; a missing file does not.
    std::string empty(8, '\0');
    empty += std::string(8, '\0');
    EXPECT_TRUE(font::parse_font_pack(empty, "empty").fonts.empty());
    EXPECT_THAT(resource_error_of([] { font::read_font_pack("/nonexistent/font_db.dat"); }),
                HasSubstr("cannot be opened"));

    // Cut anywhere, the file is refused with the place named.
    for (std::size_t cut : {std::size_t(0), std::size_t(5), std::size_t(20), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THAT(resource_error_of([&] { font::parse_font_pack(bytes.substr(0, cut), "cut"); }),
                    HasSubstr("truncated")) << cut;

    auto malformed = [&](auto&& damage) {
        auto pack = small_pack();
        damage(pack);
        return resource_error_of([&] { font::parse_font_pack(font::serialize_font_pack(pack), "bad"); });
    };
    EXPECT_THAT(malformed([](font::font_pack_t& p) { std::swap(p.fonts[0].code_points[0], p.fonts[0].code_points[1]); }),
                HasSubstr("not strictly ascending"));
    EXPECT_THAT(malformed([](font::font_pack_t& p) { p.fonts[0].glyphs.pop_back(); }),
                HasSubstr("1 glyphs for 2 code points"));
    EXPECT_THAT(malformed([](font::font_pack_t& p) { p.fonts[0].glyphs[0].kerning[0].right = 2; }),
                HasSubstr("names glyph 2"));

    // A count far beyond the file is refused before anything is allocated for it.
    std::string huge = bytes;
    const std::uint64_t fonts = 1ull << 60;
    std::memcpy(huge.data(), &fonts, 8);
    EXPECT_THAT(resource_error_of([&] { font::parse_font_pack(huge, "huge"); }), HasSubstr("exceeds the rest"));
}

TEST(stage_resources, sprite_index_files_frames_by_prefix)
{
    image_library_t lib;
    lib.entries.push_back({"atlas", {64, 32}, {}, {}});
    lib.index_of.emplace("atlas", 0);
    const std::string index = R"({"frames": [
        {"filename": "1x_only1.png", "frame": {"x": 1, "y": 2, "w": 3, "h": 4}, "spriteSourceSize": {"x": 5, "y": 6},
         "sourceSize": {"w": 10, "h": 12}},
        {"filename": "2x_only2.png", "frame": {"x": 0, "y": 0, "w": 25, "h": 9.9}, "spriteSourceSize": {"x": 0, "y": 0},
         "sourceSize": {"w": 25, "h": 31}},
        {"filename": "2x_both.png", "frame": {"x": 0, "y": 0, "w": 8, "h": 8}, "spriteSourceSize": {"x": 0, "y": 0},
         "sourceSize": {"w": 40, "h": 40}},
        {"filename": "1x_both.png", "frame": {"x": 9, "y": 9, "w": 4, "h": 4}, "spriteSourceSize": {"x": 0, "y": 0},
         "sourceSize": {"w": 21, "h": 19}},
        {"filename": "3x_odd.png", "frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "spriteSourceSize": {"x": 0, "y": 0},
         "sourceSize": {"w": 1, "h": 1}},
        {"filename": "1x_atlas.png", "frame": {"x": 0, "y": 0, "w": 2, "h": 2}, "spriteSourceSize": {"x": 0, "y": 0},
         "sourceSize": {"w": 2, "h": 2}},
        {"filename": "1x_abc", "frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "spriteSourceSize": {"x": 0, "y": 0},
         "sourceSize": {"w": 1, "h": 1}}]})";
    read_sprite_index(lib, index, "test");
    auto entry = [&](const std::string& name) { return lib.entries.at(std::size_t(lib.index_of.at(name))); };

    EXPECT_EQ(entry("only1").size, (tsize<std::int32_t> {10, 12}));
    EXPECT_EQ(entry("only1").at_1x.offset_y, 6);
    EXPECT_EQ(entry("only1").at_2x.source_w, 0);
    EXPECT_EQ(entry("only2").size, (tsize<std::int32_t> {12, 15}));
    EXPECT_EQ(entry("only2").at_2x.frame_h, 9);
    EXPECT_EQ(entry("both").size, (tsize<std::int32_t> {21, 19}));
    EXPECT_EQ(entry("both").at_2x.source_w, 40);
    EXPECT_EQ(entry("odd").size, (tsize<std::int32_t> {0, 0}));
    EXPECT_EQ(entry("odd").at_1x.frame_w, 0);
    EXPECT_NE(lib.index_of.at("atlas"), 0);
    EXPECT_EQ(lib.entries[0].size, (tsize<std::int32_t> {64, 32}));
    EXPECT_EQ(lib.index_of.count("abc"), 1u);

    // Frames may also be an object walked in key order.
    image_library_t keyed;
    read_sprite_index(keyed, R"({"frames": {"b": {"filename": "1x_b.png", "frame": {"x": 0, "y": 0, "w": 1, "h": 1},
        "spriteSourceSize": {"x": 0, "y": 0}, "sourceSize": {"w": 3, "h": 3}}, "a": {"filename": "1x_a.png",
        "frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "spriteSourceSize": {"x": 0, "y": 0}, "sourceSize": {"w": 2, "h": 2}}}})",
                      "keyed");
    ASSERT_EQ(keyed.entries.size(), 2u);
    EXPECT_EQ(keyed.entries[0].name, "a");
}

TEST(stage_resources, malformed_sprite_indexes_are_refused)
{
    const std::string frame_tail = R"("frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "spriteSourceSize": {"x": 0, "y": 0},
        "sourceSize": {"w": 1, "h": 1}})";
    const std::pair<std::string, std::string> cases[] = {
        {"", "parse error"},
        {"{\"frames\": [", "parse error"},
        {"{}", "frames"},
        {R"({"frames": 3})", "neither an array nor an object"},
        {R"({"frames": [{"filename": 7, )" + frame_tail + "]}", "type must be string"},
        {R"({"frames": [{"filename": "1x", )" + frame_tail + "]}", "too short"},
        {R"({"frames": [{"filename": "1x_a.png", "frame": {"x": 0, "y": 0, "w": 1}, "spriteSourceSize": {"x": 0, "y": 0},
            "sourceSize": {"w": 1, "h": 1}}]})",
         "'h' not found"},
        {R"({"frames": [{"filename": "1x_a.png", "frame": {"x": "0", "y": 0, "w": 1, "h": 1},
            "spriteSourceSize": {"x": 0, "y": 0}, "sourceSize": {"w": 1, "h": 1}}]})",
         "\"x\" is not a number"},
        {R"({"frames": [{"filename": "1x_a.png", "frame": {"x": 1e12, "y": 0, "w": 1, "h": 1},
            "spriteSourceSize": {"x": 0, "y": 0}, "sourceSize": {"w": 1, "h": 1}}]})",
         "out of range"},
    };
    for (const auto& [text, expected] : cases)
    {
        image_library_t lib;
        const auto message = resource_error_of([&] { read_sprite_index(lib, text, "index.json"); });
        EXPECT_THAT(message, HasSubstr("sprite index index.json")) << text;
        EXPECT_THAT(message, HasSubstr(expected)) << text;
    }
}

TEST(stage_resources, atlas_images_convert_and_damaged_ones_are_refused)
{
    const auto folder = vyr::test::fresh_folder("png");
    boost::gil::rgba8_image_t colour(3, 2);
    boost::gil::fill_pixels(boost::gil::view(colour), boost::gil::rgba8_pixel_t(255, 255, 255, 255));
    write_png(folder / "white.png", boost::gil::const_view(colour));
    const auto grey = read_gray8_png(folder / "white.png");
    EXPECT_EQ(grey.width(), 3);
    EXPECT_EQ(boost::gil::const_view(grey)(2, 1)[0], 255);

    write_file(folder / "text.png", "not a picture");
    std::string cut;
    {
        std::ifstream in((folder / "white.png").string(), std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(in), {});
    }
    write_file(folder / "cut.png", cut.substr(0, cut.size() / 2));
    for (const char* name : {"text.png", "cut.png", "missing.png"})
        EXPECT_THAT(resource_error_of([&] { read_rgba8_png(folder / name); }),
                    HasSubstr((folder / name).string())) << name;

    // The stage's constructor lets the reader's error out.
    EXPECT_THAT(resource_error_of([&] {
                    stage s(resource("font_db.dat"), folder / "cut.png", resource("image_atlas.json"),
                            resource("image_atlas.png"));
                }),
                HasSubstr("cut.png"));
}
