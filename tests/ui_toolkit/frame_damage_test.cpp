// Drawing only what changed between frames: which boxes the op sequences of
// two frames call for, and, offscreen, that frames drawn box by box come out
// pixel for pixel as frames drawn whole while a scene changes at random.
#include "base/resources.h"
#include "platform/offscreen_gl.h"
#include "ui_toolkit/frame_damage.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kiv;
using namespace kiv::gpu::opengl;

namespace {

const pixel_box view {0, 0, 1000, 1000};

/// A frame of fill ops, each given as (colour, box): the record is the colour
/// and the box, so equal entries are equal ops.
struct op_spec
{
    std::uint32_t colour;
    pixel_box box;
    pixel_box clip = view;
};

frame_ops frame_of(std::initializer_list<op_spec> ops)
{
    frame_ops f;
    for (const auto& o : ops)
    {
        const std::uint32_t record[] {o.colour, std::uint32_t(o.box.left), std::uint32_t(o.box.bottom),
                                      std::uint32_t(o.box.right), std::uint32_t(o.box.top)};
        f.add(0, record, sizeof record, o.clip, intersection(o.box, o.clip));
    }
    return f;
}

constexpr pixel_box a {0, 0, 10, 10}, b {500, 500, 510, 510}, c {5, 5, 15, 15}, d {900, 0, 910, 10};

TEST(frame_damage, the_ops_that_one_frame_has_and_the_other_lacks)
{
    struct Case
    {
        const char* what;
        frame_ops before, now;
        std::vector<pixel_box> boxes;
    };
    const Case cases[] {
        {"nothing changed", frame_of({{1, a}, {2, b}}), frame_of({{1, a}, {2, b}}), {}},
        {"a colour changed", frame_of({{1, a}, {2, b}, {3, d}}), frame_of({{1, a}, {9, b}, {3, d}}), {b}},
        {"an op moved", frame_of({{1, a}, {2, b}}), frame_of({{1, a}, {2, d}}), {d, b}},
        {"an op came", frame_of({{1, a}, {3, d}}), frame_of({{1, a}, {2, b}, {3, d}}), {b}},
        {"an op went", frame_of({{1, a}, {2, b}, {3, d}}), frame_of({{1, a}, {3, d}}), {b}},
        // Overlapping ops that change order blend differently where they meet: one of them is drawn again.
        {"two ops swapped", frame_of({{1, a}, {2, c}, {3, b}}), frame_of({{2, c}, {1, a}, {3, b}}), {a}},
        {"the same op under another clip", frame_of({{1, b, view}}), frame_of({{1, b, {0, 0, 505, 505}}}),
         {b}},
    };
    for (const auto& c : cases)
    {
        damage_finder finder;
        ASSERT_TRUE(finder.find(c.before, c.now, view)) << c.what;
        auto found = finder.boxes();
        std::vector<pixel_box> expected = c.boxes;
        const auto order = [](const pixel_box& x, const pixel_box& y) { return x.left < y.left; };
        std::sort(found.begin(), found.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(found, expected) << c.what;
    }
}

TEST(frame_damage, too_much_change_draws_the_whole_view)
{
    frame_ops before, now;
    for (std::uint32_t i = 0; i < 40; ++i)
    {
        const pixel_box box {int(i) * 20, 0, int(i) * 20 + 10, 10};
        const std::uint32_t old_record[] {i}, new_record[] {i + 100};
        before.add(0, old_record, sizeof old_record, view, box);
        now.add(0, new_record, sizeof new_record, view, box);
    }
    EXPECT_FALSE(damage_finder({.most_edits = 79}).find(before, now, view)) << "80 edits, 79 allowed";
    EXPECT_TRUE(damage_finder({.most_edits = 80}).find(before, now, view));

    const auto big = frame_of({{1, {0, 0, 800, 700}}});
    EXPECT_FALSE(damage_finder().find(frame_of({}), big, view)) << "more than half the view";
    EXPECT_TRUE(damage_finder({.most_share = 0.6}).find(frame_of({}), big, view));
}

TEST(frame_damage, boxes_merge_when_they_overlap_lie_close_or_are_too_many)
{
    std::vector<pixel_box> boxes {a, c, b, {511, 500, 520, 510}, d, {}};
    merge_boxes(boxes, 4);
    EXPECT_EQ(boxes, (std::vector<pixel_box> {unite(a, c), {500, 500, 520, 510}, d}));

    merge_boxes(boxes, 2);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(unite(boxes[0], boxes[1]), unite(unite(a, b), d));
}

boost::filesystem::path resource(const std::string& file)
{
    return qv::resource_path(boost::filesystem::path(file));
}

constexpr int W = 320, H = 240;

/// A stage of overlapping translucent boxes, clipped groups and labels.
struct scene
{
    kiv::stage stage {resource("font_db.dat"), resource("font_atlas.png"), resource("image_atlas.json"),
                      resource("image_atlas.png")};
    platform::offscreen_gl gl {W, H};
    renderer r {stage, gl};
    std::vector<node*> boxes;
    std::vector<text_node*> labels;

    explicit scene(bool by_boxes)
    {
        r.resize({W, H}, {W, H});
        r.keep_pixels_between_frames(by_boxes);
        kiv::detail::impl_of(stage).content_resized({W, H});
        kiv::detail::impl_of(stage).clear_color = color(0xff202428);
        auto* root = stage.root(std::make_shared<node>(stage, nullptr));
        root->set_bounds({0, 0, W, H});
        for (int g = 0; g < 3; ++g)
        {
            auto& group = root->add_child<node>();
            group.set_bounds({double(g) * 100 + 5, 20, 110, 180});
            group.clip_children = g != 1;
            group.fill_color = color(0x40306090u);
            for (int i = 0; i < 6; ++i)
            {
                auto& box = group.add_child<node>();
                box.set_bounds({double(i) * 12, double(i) * 25, 40, 30});
                box.fill_color = color(0x80c04020u + std::uint32_t(i) * 0x00102000u);
                box.border_color = colors::white;
                box.border_width = 1;
                box.corner_radius = 5;
                boxes.push_back(&box);
            }
            auto& label = group.add_child<text_node>();
            label.set_bounds({4, 150, 100, 20});
            label.text("Lane " + std::to_string(g));
            label.color = colors::white;
            labels.push_back(&label);
        }
    }

    std::vector<std::uint8_t> frame()
    {
        gl.bind_framebuffer();
        r.render_sync();
        return gl.read_pixels();
    }
};

TEST(frame_damage, frames_drawn_box_by_box_equal_frames_drawn_whole)
{
    scene by_boxes(true), whole(false);
    std::mt19937 random(20240531);
    int small_changes = 0;
    for (int f = 0; f < 80; ++f)
    {
        const int what = int(random() % 6);
        const std::size_t i = random() % by_boxes.boxes.size();
        const double dx = double(int(random() % 41) - 20), dy = double(int(random() % 41) - 20);
        const std::uint32_t colour = 0x20000000u | (std::uint32_t(random()) & 0xdfffffffu);
        for (scene* s : {&by_boxes, &whole})
        {
            node& box = *s->boxes[i];
            switch (what)
            {
            case 0: box.set_bounds({box.bounds().x + dx, box.bounds().y + dy, box.bounds().w, box.bounds().h}); break;
            case 1: box.fill_color = color(colour); break;
            case 2: box.visible = !box.visible; break;
            case 3: s->labels[i % s->labels.size()]->text("Lane " + std::to_string(f)); break;
            case 4: // the box goes to the end of its group: drawn over its siblings
            {
                node* group = box.parent;
                auto held = group->remove_child(&box);
                group->add_child_node(std::move(held));
                break;
            }
            default: break; // nothing changes
            }
        }
        const auto before = by_boxes.r.counters();
        ASSERT_EQ(by_boxes.frame(), whole.frame()) << "frame " << f << ", change " << what;
        const auto after = by_boxes.r.counters();
        if (what == 1 && after.partial_frames > before.partial_frames
            && after.box_pixels - before.box_pixels < std::uint64_t(W * H / 10))
            ++small_changes;
    }
    EXPECT_GT(by_boxes.r.counters().partial_frames, 60u);
    EXPECT_EQ(whole.r.counters().partial_frames, 0u);
    EXPECT_GT(small_changes, 3) << "a colour change redraws only the box around it";
}

TEST(frame_damage, a_resized_view_or_another_background_is_drawn_whole)
{
    scene s(true);
    s.frame();
    s.frame();
    EXPECT_EQ(s.r.counters().whole_frames, 1u);
    EXPECT_EQ(s.r.counters().partial_frames, 1u);
    EXPECT_EQ(s.r.counters().boxes, 0u) << "an unchanged frame draws nothing";

    s.r.resize({W, H}, {W, H});
    s.frame();
    EXPECT_EQ(s.r.counters().whole_frames, 2u);
    kiv::detail::impl_of(s.stage).clear_color = color(0xff000000);
    s.frame();
    EXPECT_EQ(s.r.counters().whole_frames, 3u);
}

} // namespace
