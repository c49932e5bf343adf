// The OpenGL renderer drawing known pass lists into an offscreen framebuffer
// (Mesa's software rasteriser through EGL, no display server), read back
// with glReadPixels: pixels at interior points and golden images.
#include "base/resources.h"
#include "platform/offscreen_gl.h"
#include "tests/support/environment.h"
#include "tests/support/golden_image.h"
#include "ui_toolkit/frame_timing.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <boost/filesystem/operations.hpp>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace kiv;
using namespace kiv::gpu::opengl;

namespace {

constexpr int W = 200, H = 150;

struct rgba
{
    int r, g, b, a;
};

boost::filesystem::path resource(const std::string& file)
{
    return qv::resource_path(boost::filesystem::path(file));
}

class offscreen_renderer : public testing::Test
{
protected:
    offscreen_renderer()
        : stage_(resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
                 resource("image_atlas.png")),
          gl_(W, H), renderer_(stage_, gl_)
    {
        renderer_.resize({W, H}, {W, H});
    }

    dyn_arena& arena() { return kiv::detail::impl_of(stage_).arena; }
    render::pass_list passes() { return render::make_pass_list(arena()); }

    void draw(const render::pass_list& list, color clear = colors::black)
    {
        gl_.bind_framebuffer();
        glClearColor(clear.red() / 255.0f, clear.green() / 255.0f, clear.blue() / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_.render(list);
        pixels_ = gl_.read_pixels();
    }

    rgba at(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * W + std::size_t(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
    }

    template <class Op>
    void add(render::pass_list& list, std::initializer_list<Op> ops)
    {
        auto v = render::make_ops<Op>(arena());
        v.insert(v.end(), ops);
        list.emplace_back(std::move(v));
    }

    void expect_colour(int x, int y, rgba expected, int tolerance = 2, const char* note = "")
    {
        const rgba p = at(x, y);
        EXPECT_NEAR(p.r, expected.r, tolerance) << "at " << x << ", " << y << " " << note;
        EXPECT_NEAR(p.g, expected.g, tolerance) << "at " << x << ", " << y << " " << note;
        EXPECT_NEAR(p.b, expected.b, tolerance) << "at " << x << ", " << y << " " << note;
    }
    void expect_colour(int x, int y, rgba expected, const char* note) { expect_colour(x, y, expected, 2, note); }

    /// Compares with the golden image of that name; VYR_UPDATE_GOLDEN=1 rewrites it.
    void expect_golden(const std::string& name) { EXPECT_TRUE(vyr::test::matches_golden(name, pixels_, W, H)); }

    stage stage_;
    platform::offscreen_gl gl_;
    renderer renderer_;
    std::vector<std::uint8_t> pixels_;
};

const color red = color(0xffff0000), white = colors::white, blue = color(0xff0000ff), green = color(0xff00ff00);

} // namespace

TEST_F(offscreen_renderer, every_program_links_with_the_uniforms_it_uses)
{
    for (std::size_t i = 0; i < pass_kinds; ++i)
    {
        const auto& p = renderer_.params_of(i);
        if (i >= 11)
        {
            EXPECT_EQ(p.program, 0u) << i;
            continue;
        }
        GLint linked = GL_FALSE;
        glGetProgramiv(p.program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << program_base_name(i);
        EXPECT_NE(p.uniform_locations[1], -1) << program_base_name(i) << " reads pt_to_ndc";
        EXPECT_EQ(p.buffers.size(), i == 10 ? 2u : 1u);
    }
    EXPECT_NE(renderer_.params_of(6).uniform_locations[3], -1) << "glyphs sample the distance field";
    EXPECT_NE(renderer_.params_of(7).uniform_locations[4], -1) << "sprites sample the image atlas";
    EXPECT_NE(renderer_.params_of(9).uniform_locations[5], -1) << "waveforms sample the waveform texture";
    EXPECT_EQ(renderer_.params_of(0).uniform_locations[3], -1);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE2);
}

TEST_F(offscreen_renderer, filled_rounded_and_blended_rectangles)
{
    auto list = passes();
    add<render::op::fill_rect>(list, {{10, 10, 50, 30, red}, {70, 10, 50, 30, color(0xff336699)}});
    // Half-transparent white over the black clear colour.
    add<render::op::fill_rect>(list, {{130, 10, 50, 30, color(0x80ffffff)}});
    auto straight = render::make_ops<render::op::fill_rect>(arena());
    auto corners = render::make_ops<render::op::fill_circle>(arena());
    render::inplace::fill_rect_non_corner_ops(straight, {10, 60, 80, 60}, 20, white);
    render::inplace::fill_rect_corner_ops(corners, {10, 60, 80, 60}, 20, white);
    list.emplace_back(std::move(straight));
    list.emplace_back(std::move(corners));
    draw(list);

    expect_colour(30, 25, {255, 0, 0});
    expect_colour(90, 25, {0x33, 0x66, 0x99}, 1);
    expect_colour(150, 25, {128, 128, 128}, 2);
    expect_colour(5, 5, {0, 0, 0}, 0);
    expect_colour(50, 90, {255, 255, 255});   // centre
    expect_colour(15, 100, {255, 255, 255});  // left band
    expect_colour(25, 70, {255, 255, 255});   // inside the top-left quarter disc
    expect_colour(12, 62, {0, 0, 0}, 0);      // cut off by the rounding
    expect_colour(87, 117, {0, 0, 0}, 0);     // likewise bottom right
}

TEST_F(offscreen_renderer, borders_glows_and_circles)
{
    auto list = passes();
    auto edges = render::make_ops<render::op::fill_rect>(arena());
    auto arcs = render::make_ops<render::op::stroke_circle>(arena());
    render::inplace::stroke_rect_non_corner_ops(edges, {10, 10, 80, 60}, 15, green, 4, 0);
    render::inplace::stroke_rect_corner_ops(arcs, {10, 10, 80, 60}, 15, green, 4, 0);
    list.emplace_back(std::move(edges));
    list.emplace_back(std::move(arcs));
    auto horz = render::make_ops<render::op::glow_horz_rect>(arena());
    auto vert = render::make_ops<render::op::glow_vert_rect>(arena());
    auto rings = render::make_ops<render::op::glow_circle>(arena());
    const trect<double> glowing {120, 30, 60, 60};
    render::inplace::glow_rect_horz_ops(horz, glowing, blue, 10, 6, 0);
    render::inplace::glow_rect_vert_ops(vert, glowing, blue, 10, 6, 0);
    render::inplace::glow_rect_corner_ops(rings, glowing, blue, 10, 6, 0);
    list.emplace_back(std::move(horz));
    list.emplace_back(std::move(vert));
    list.emplace_back(std::move(rings));
    draw(list);

    expect_colour(50, 12, {0, 255, 0});  // top edge
    expect_colour(12, 40, {0, 255, 0});  // left edge
    expect_colour(50, 40, {0, 0, 0}, 0); // inside the border
    // The top-left arc: on its ring at 45 degrees, and in its empty middle.
    expect_colour(int(25 - 13 * 0.7071), int(25 - 13 * 0.7071), {0, 255, 0}, 40);
    expect_colour(20, 20, {0, 0, 0}, 0);
    // Glows are brightest on the rectangle's edge and fade both ways.
    const rgba on_edge = at(150, 30), outside = at(150, 26), inside = at(150, 34);
    EXPECT_GT(on_edge.b, 200);
    EXPECT_GT(on_edge.b, outside.b);
    EXPECT_GT(on_edge.b, inside.b);
    EXPECT_GT(outside.b, 0);
    EXPECT_GT(at(120, 60).b, 200) << "left strip";
    EXPECT_EQ(at(150, 60).b, 0) << "middle untouched";
    EXPECT_GT(at(int(130 - 10 * 0.7071), int(40 - 10 * 0.7071)).b, 150) << "corner ring";
    expect_golden("borders_and_glows");
}

TEST_F(offscreen_renderer, glyphs_from_the_distance_field_atlas)
{
    const auto& font = *stage_.font_library.find_font("Ubuntu Regular");
    auto list = passes();
    auto glyphs = render::make_ops<render::op::stroke_glyph>(arena());
    // Baseline at y 100, 60 points tall: the H's stems are thick enough to probe.
    render::string_at_ops_in_place(glyphs, {20, 40, 160, 60}, "HI", font, white, 60, 1, 1);
    ASSERT_EQ(glyphs.size(), 2u);
    const auto h = glyphs[0];
    list.emplace_back(std::move(glyphs));
    draw(list, color(0xff202020));

    const double pad = font.padding_x * 60;
    const int left_stem = int(h.x + pad + 4), mid_y = int(100 - 0.35 * 60);
    expect_colour(left_stem, mid_y, {255, 255, 255}, 10);
    expect_colour(int(h.x + h.w / 2), int(100 - 0.6 * 60), {0x20, 0x20, 0x20}, 2, "the H's upper counter");
    expect_colour(int(h.x + h.w / 2), mid_y, {255, 255, 255}, 30, "the crossbar");
    expect_colour(left_stem, 110, {0x20, 0x20, 0x20}, 2, "below the baseline");
    expect_golden("glyphs");
}

TEST_F(offscreen_renderer, waveform_rows_triangles_and_textures)
{
    // Row 3 holds a ramp from 0 to 255 across the first 200 columns; the upper half
    // shows it as a rising envelope, the lower half of empty row 2 shows nothing.
    auto list = passes();
    render::pass::stream_waveform_texture_data upload {3, 0, render::arena_vector<std::uint8_t>(dyn_arena_alloc<std::uint8_t>(arena()))};
    for (int i = 0; i < 200; ++i)
        upload.samples.push_back(std::uint8_t(i * 255 / 199));
    list.emplace_back(std::move(upload));
    const float span = 200.0f / 8192.0f;
    add<render::op::wave_texture_rect>(list, {{0, 0, 200, 50, 0, 1, span, 0, green, 3},
                                              {0, 50, 200, 50, 0, -1, span, 0, red, 2}});
    render::pass::triangles tri {render::arena_vector<render::op::triangle_vertex>(dyn_arena_alloc<render::op::triangle_vertex>(arena())),
                                 render::arena_vector<std::uint32_t>(dyn_arena_alloc<std::uint32_t>(arena()))};
    tri.vertices = {{{10, 140, blue}, {60, 140, blue}, {10, 105, blue}}, tri.vertices.get_allocator()};
    tri.indices = {{0, 1, 2}, tri.indices.get_allocator()};
    list.emplace_back(std::move(tri));
    // The whole sprite atlas at the bottom right.
    add<render::op::texture_rect>(list, {{120, 105, 80, 45, 0, 0, 1, 1}});
    draw(list);

    expect_colour(190, 45, {0, 255, 0}, "tall envelope near the ramp's top");
    expect_colour(190, 5, {0, 255, 0}, "almost to the top");
    expect_colour(10, 30, {0, 0, 0}, 0, "low envelope at the ramp's start");
    expect_colour(100, 26, {0, 255, 0}, "half way: half height");
    expect_colour(100, 22, {0, 0, 0}, 0);
    expect_colour(100, 60, {0, 0, 0}, 0, "the empty row draws nothing");
    expect_colour(20, 135, {0, 0, 255});
    expect_colour(55, 110, {0, 0, 0}, 0, "outside the triangle");
    int sprite_pixels = 0;
    for (int y = 105; y < 150; ++y)
        for (int x = 120; x < 200; ++x)
            sprite_pixels += at(x, y).r + at(x, y).g + at(x, y).b > 0 ? 1 : 0;
    EXPECT_GT(sprite_pixels, 100);
    expect_golden("waveform_triangles_sprites");
}

TEST_F(offscreen_renderer, nested_clips_intersect_and_unwind)
{
    auto list = passes();
    list.emplace_back(render::pass::clip_rect_begin {20, 20, 100, 100});
    list.emplace_back(render::pass::clip_rect_begin {60, 60, 100, 60});
    add<render::op::fill_rect>(list, {{0, 0, 200, 150, red}});
    list.emplace_back(render::pass::clip_rect_end {});
    add<render::op::fill_rect>(list, {{0, 0, 200, 150, color(0x800000ff)}});
    list.emplace_back(render::pass::clip_rect_end {});
    add<render::op::fill_rect>(list, {{0, 140, 200, 10, green}});
    // A disjoint clip inside another draws nothing.
    list.emplace_back(render::pass::clip_rect_begin {0, 0, 10, 10});
    list.emplace_back(render::pass::clip_rect_begin {50, 50, 10, 10});
    add<render::op::fill_rect>(list, {{0, 0, 200, 150, white}});
    list.emplace_back(render::pass::clip_rect_end {});
    list.emplace_back(render::pass::clip_rect_end {});
    draw(list);

    expect_colour(80, 80, {127, 0, 128}, 2, "inner clip: red, then the half blue");
    expect_colour(40, 40, {0, 0, 128}, 2, "outer clip only: half blue");
    expect_colour(130, 80, {0, 0, 0}, 0, "outside the outer clip");
    expect_colour(10, 10, {0, 0, 0}, 0);
    expect_colour(100, 145, {0, 255, 0}, "after the last end nothing is clipped");
    EXPECT_TRUE(renderer_.scissors().clip_stack.empty());
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(offscreen_renderer, batches_programs_and_limits)
{
    auto count_draws = [&](auto&& fill) {
        auto list = passes();
        fill(list);
        const auto before = renderer_.counters();
        draw(list);
        const auto after = renderer_.counters();
        return std::array<std::uint64_t, 4> {after.draws - before.draws, after.program_binds - before.program_binds,
                                             after.instances - before.instances, after.uploads - before.uploads};
    };
    // One more record than a buffer holds takes a second draw.
    auto big = count_draws([&](render::pass_list& list) {
        auto ops = render::make_ops<render::op::fill_rect>(arena());
        ops.resize(209716, {0, 0, 1, 1, red});
        list.emplace_back(std::move(ops));
    });
    EXPECT_EQ(big[0], 2u);
    EXPECT_EQ(big[2], 209716u);
    EXPECT_EQ(big[3], 1u) << "both draws read one upload";

    // Two passes of one program bind it once; another program in between binds again.
    auto binds = count_draws([&](render::pass_list& list) {
        add<render::op::fill_circle>(list, {{0, 0, 1, 1, 0, 0, red, 1}});
        add<render::op::fill_rect>(list, {{0, 0, 1, 1, red}});
        add<render::op::fill_rect>(list, {{0, 0, 1, 1, red}});
        add<render::op::stroke_glyph>(list, {{0, 0, 1, 1, 0, 0, 0, 0, red}});
        add<render::op::fill_rect>(list, {{0, 0, 1, 1, red}});
        list.emplace_back(render::make_ops<render::op::glow_circle>(arena()));
    });
    EXPECT_EQ(binds[0], 5u) << "the empty vector draws nothing";
    EXPECT_EQ(binds[1], 4u);
    EXPECT_EQ(binds[3], 3u) << "one upload per kind that has records";

    auto triangles = [&](std::size_t vertices, std::size_t indices) {
        return count_draws([&](render::pass_list& list) {
            render::pass::triangles t {
                render::arena_vector<render::op::triangle_vertex>(vertices, {0, 0, red}, dyn_arena_alloc<render::op::triangle_vertex>(arena())),
                render::arena_vector<std::uint32_t>(indices, 0u, dyn_arena_alloc<std::uint32_t>(arena()))};
            list.emplace_back(std::move(t));
        })[0];
    };
    EXPECT_EQ(triangles(349525, 3), 1u);
    EXPECT_EQ(triangles(349526, 3), 0u) << "vertex data of 4 MiB is not drawn";
    EXPECT_EQ(triangles(3, 0), 0u);
    EXPECT_EQ(triangles(3, 1048575), 1u);
    EXPECT_EQ(triangles(3, 1048578), 2u) << "batches hold whole triangles";
}

TEST_F(offscreen_renderer, waveform_uploads_touch_only_their_texels)
{
    std::vector<std::uint8_t> texels(std::size_t(8192) * 256, 1);
    auto read = [&] {
        glBindTexture(GL_TEXTURE_2D, renderer_.waveform_texture());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, texels.data());
    };
    read();
    EXPECT_TRUE(std::all_of(texels.begin(), texels.end(), [](std::uint8_t t) { return t == 0; }));

    const std::vector<std::uint8_t> bytes(300, 200);
    renderer_.waveform_data(7, 100, bytes.size(), bytes.data());
    renderer_.waveform_data(256, 0, bytes.size(), bytes.data());  // no such row
    renderer_.waveform_data(0, 8000, bytes.size(), bytes.data()); // past the right edge
    read();
    auto texel = [&](int row, int x) { return texels[std::size_t(row) * 8192 + std::size_t(x)]; };
    EXPECT_EQ(texel(7, 99), 0);
    EXPECT_EQ(texel(7, 100), 200);
    EXPECT_EQ(texel(7, 399), 200);
    EXPECT_EQ(texel(7, 400), 0);
    EXPECT_EQ(std::count(texels.begin(), texels.end(), 200), 300);
}

TEST_F(offscreen_renderer, a_frame_of_the_stage_and_a_released_renderer)
{
    auto& root = *stage_.root(std::make_shared<node>(stage_, nullptr));
    kiv::detail::impl_of(stage_).content_resized({W, H});
    root.set_bounds({0, 0, W, H});
    auto& box = root.add_child<node>();
    box.set_bounds({50, 50, 100, 50});
    box.fill_color = color(0xff123456);
    kiv::detail::impl_of(stage_).clear_color = color(0xff404040);
    gl_.bind_framebuffer();
    renderer_.render_sync();
    pixels_ = gl_.read_pixels();
    expect_colour(100, 75, {0x12, 0x34, 0x56}, 1);
    expect_colour(10, 10, {0x40, 0x40, 0x40}, 0);

    renderer_.release_gl();
    EXPECT_EQ(renderer_.params_of(0).program, 0u);
    EXPECT_FALSE(glIsTexture(1));
    renderer_.render_sync();
    renderer_.waveform_data(0, 0, 1, pixels_.data());
}

// Many passes of the same few kinds, interleaved, so that every draw reads its
// records from the right place in its kind's buffer; the order matters where
// translucent boxes overlap, glows add up and clips nest.
TEST_F(offscreen_renderer, a_busy_frame_of_interleaved_passes)
{
    auto& root = *stage_.root(std::make_shared<node>(stage_, nullptr));
    kiv::detail::impl_of(stage_).content_resized({W, H});
    root.set_bounds({0, 0, W, H});
    for (int i = 0; i < 40; ++i)
    {
        auto& box = root.add_child<node>();
        box.set_bounds({double(i % 8) * 23 + 3, double(i / 8) * 27 + 4, 30, 24});
        box.fill_color = color(0x9f2f8fe8u + std::uint32_t(i % 5) * 0x1a0000u - std::uint32_t(i % 3) * 0x30u);
        box.border_color = i % 2 == 0 ? white : color(0xc0ffa000);
        box.border_width = 1 + i % 3;
        box.corner_radius = double(2 + i % 6);
        if (i % 4 == 0)
        {
            auto& label = root.add_child<text_node>();
            label.set_bounds({double(i % 8) * 23 + 5, double(i / 8) * 27 + 6, 60, 14});
            label.text("Lane " + std::to_string(i));
            label.color = i % 8 == 0 ? white : color(0xff101010);
        }
    }
    kiv::detail::impl_of(stage_).update();
    auto list = kiv::detail::impl_of(stage_).render_passes();
    ASSERT_GT(list.size(), 100u);
    list.emplace_back(render::pass::clip_rect_begin {20, 20, 150, 100});
    auto horz = render::make_ops<render::op::glow_horz_rect>(arena());
    auto vert = render::make_ops<render::op::glow_vert_rect>(arena());
    auto rings = render::make_ops<render::op::glow_circle>(arena());
    render::inplace::glow_rect_horz_ops(horz, {40, 40, 100, 60}, blue, 12, 8, 0);
    render::inplace::glow_rect_vert_ops(vert, {40, 40, 100, 60}, blue, 12, 8, 0);
    render::inplace::glow_rect_corner_ops(rings, {40, 40, 100, 60}, blue, 12, 8, 0);
    list.emplace_back(std::move(horz));
    list.emplace_back(std::move(vert));
    list.emplace_back(std::move(rings));
    list.emplace_back(render::pass::clip_rect_begin {60, 10, 60, 130});
    add<render::op::fill_rect>(list, {{0, 60, 200, 20, color(0x80ff0000)}, {70, 0, 10, 150, color(0x6000ff00)}});
    add<render::op::fill_circle>(list, {{80, 50, 40, 40, 100, 70, color(0xa0ffffff), 20}});
    list.emplace_back(render::pass::clip_rect_end {});
    add<render::op::fill_rect>(list, {{10, 100, 180, 8, color(0x90ffff00)}});
    list.emplace_back(render::pass::clip_rect_end {});
    add<render::op::fill_rect>(list, {{0, 140, 200, 10, green}});
    draw(list, color(0xff303030));
    expect_golden("busy_interleaved_frame");
    // Drivers without base instances point the attributes at each pass's records instead.
    const bool base_instance = renderer_.draws_from_base_instance();
    renderer_.draw_from_base_instance(!base_instance);
    draw(list, color(0xff303030));
    expect_golden("busy_interleaved_frame");
    renderer_.draw_from_base_instance(base_instance);
    EXPECT_EQ(renderer_.draws_from_base_instance(), base_instance);
}

TEST(gl_scissors, boxes_in_pixels_with_the_origin_at_the_bottom)
{
    opengl_scissors s;
    s.view_size = {800, 600};
    s.px_per_pt = {2, 2};
    EXPECT_EQ(s.push({10, 20, 100, 50}), (scissor_box {20, 1060, 200, 100}));
    s.clip_stack.clear();
    const auto outer = s.push({50, 50, 100, 100});
    EXPECT_EQ(s.push({0, 0, 100, 100}), s.box_of({50, 50, 50, 50}));
    scissor_box now;
    ASSERT_TRUE(s.pop(now));
    EXPECT_EQ(now, outer);
    EXPECT_FALSE(s.pop(now));
    EXPECT_FALSE(s.pop(now)) << "an unpaired end on an empty stack";
    EXPECT_EQ(intersect({0, 0, 10, 10}, {50, 50, 10, 10}).w, 0);
    EXPECT_EQ(intersect({10, 10, -10, -10}, {5, 5, 10, 10}), (trect<double> {5, 5, 5, 5}));
}

TEST(frame_timing, one_frame_in_two_while_limited_and_the_rate_estimate)
{
    constexpr std::int64_t refresh = 16667;
    const auto asked = [&](frame_request_filter& filter, std::initializer_list<int> refreshes) {
        std::string pattern;
        for (const int at : refreshes)
            pattern += filter.should_request(true, at * refresh, refresh) ? 'x' : '.';
        return pattern;
    };
    {
        frame_request_filter filter;
        EXPECT_EQ(asked(filter, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), "x.x.x.x.x.") << "a steady display";
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(filter.should_request(false, (10 + i) * refresh, refresh)) << "the limit off";
    }
    {
        // Refresh 3 never comes: 4 stands in for it, and the frames after keep their places.
        frame_request_filter filter;
        EXPECT_EQ(asked(filter, {0, 1, 2, 4, 5, 6, 7, 8}), "x.xx.x.x");
    }
    {
        // A stall of ten refreshes gives one frame at its end, not a burst.
        frame_request_filter filter;
        EXPECT_EQ(asked(filter, {0, 1, 2, 12, 13, 14, 15, 16}), "x.xx.x.x");
    }
    {
        // Ticks that come irregularly, 1.5 refreshes apart on average, still ask for
        // half the display's rate over a long run.
        frame_request_filter filter;
        int posted = 0;
        std::int64_t now = 0;
        for (int i = 0; i < 3000; ++i)
        {
            now += (i % 2 == 0 ? refresh / 2 : 5 * refresh / 2);
            posted += filter.should_request(true, now, refresh) ? 1 : 0;
        }
        EXPECT_NEAR(double(posted) / (double(now) / double(refresh) / 2), 1.0, 0.01);
    }

    using namespace std::chrono;
    double fps = 0;
    fps = next_fps_estimate(fps, microseconds(16700));
    EXPECT_DOUBLE_EQ(fps, 2.5);
    for (int i = 0; i < 2000; ++i)
        fps = next_fps_estimate(fps, microseconds(16700));
    EXPECT_NEAR(fps, 62.5, 1e-6);
    EXPECT_DOUBLE_EQ(next_fps_estimate(fps, microseconds(900)), fps);
    double limited = 0;
    for (int i = 0; i < 2000; ++i)
        limited = next_fps_estimate(limited, microseconds(33300));
    EXPECT_NEAR(limited, 1000.0 / 33, 0.01);
}

TEST_F(offscreen_renderer, uniforms_follow_the_view_size)
{
    renderer_.resize({800, 600}, {1600, 1200});
    const auto& u = renderer_.current_uniforms();
    EXPECT_FLOAT_EQ(u.pt_to_px, 2.0f);
    const auto ndc = [&](double x, double y) {
        const auto& m = u.pt_to_ndc;
        return std::pair<double, double> {m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7]};
    };
    EXPECT_NEAR(ndc(400, 300).first, 0, 1e-6);
    EXPECT_NEAR(ndc(400, 300).second, 0, 1e-6);
    EXPECT_NEAR(ndc(0, 0).first, -1, 1e-6);
    EXPECT_NEAR(ndc(0, 0).second, 1, 1e-6);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1600);
    EXPECT_EQ(viewport[3], 1200);
    renderer_.resize({0, 600}, {0, 1200});
    EXPECT_EQ(renderer_.view_size(), (tsize<double> {800, 600})) << "an empty view changes nothing";
}

TEST(gl_renderer, a_missing_shader_leaves_its_program_unusable_and_the_rest_working)
{
    // A resource folder with every shader but the filled circle's.
    const auto folder = vyr::test::fresh_folder("shaders");
    for (const auto& entry : boost::filesystem::directory_iterator(qv::resource_folder()))
    {
        const auto ext = entry.path().extension().string();
        if ((ext == ".vert" || ext == ".frag") && entry.path().stem() != "fill_circle")
            boost::filesystem::copy_file(entry.path(), folder / entry.path().filename());
    }
    stage s(resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
            resource("image_atlas.png"));
    const std::string saved = qv::resource_folder().string();
    ::setenv("VYR_RESOURCES", folder.c_str(), 1);
    platform::offscreen_gl gl(W, H);
    renderer r(s, gl);
    ::setenv("VYR_RESOURCES", saved.c_str(), 1);
    r.resize({W, H}, {W, H});

    GLint linked = GL_TRUE;
    glGetProgramiv(r.params_of(3).program, GL_LINK_STATUS, &linked);
    EXPECT_NE(r.params_of(3).program, 0u);
    EXPECT_EQ(linked, GL_FALSE);
    EXPECT_EQ(r.params_of(3).uniform_locations, (std::array<std::int32_t, 6> {-1, -1, -1, -1, -1, -1}));

    auto list = render::make_pass_list(kiv::detail::impl_of(s).arena);
    auto discs = render::make_ops<render::op::fill_circle>(kiv::detail::impl_of(s).arena);
    discs.push_back({0, 0, 50, 50, 25, 25, red, 25});
    list.emplace_back(std::move(discs));
    auto fills = render::make_ops<render::op::fill_rect>(kiv::detail::impl_of(s).arena);
    fills.push_back({60, 60, 20, 20, red});
    list.emplace_back(std::move(fills));
    gl.bind_framebuffer();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    r.render(list);
    const auto pixels = gl.read_pixels();
    EXPECT_EQ(pixels[(70 * W + 70) * 4], 255) << "the other programs draw";
}
