// The surface's batched passes, headless: which nodes it draws (the regions
// within the visible beats with their descendants on screen, the headers
// but the hovered one), each exactly once and once only across the stage's
// layers, and like passes merged per lane.
#include "arrangement/lanes/track_leader.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/region_node.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <variant>

namespace {

using Score::Region;
using Track = Audio::Track;
using vyr::test::surface_harness;
namespace render = kiv::render;

constexpr double W = 1000, H = 620;

/// Every op of a pass list that changes pixels, as its kind and bytes.
std::multiset<std::string> drawn_ops(const render::pass_list& passes)
{
    std::multiset<std::string> ops;
    for (const auto& pass : passes)
        std::visit(
            [&](const auto& p) {
                if constexpr (requires { p.begin(); p.size(); })
                    for (const auto& op : p)
                    {
                        if constexpr (requires { op.color.alpha(); })
                            if (op.color.alpha() == 0)
                                continue;
                        std::string bytes(1, char(pass.index()));
                        bytes.append(reinterpret_cast<const char*>(&op), sizeof op);
                        ops.insert(std::move(bytes));
                    }
            },
            pass);
    return ops;
}

/// How many times the node's own look appears among `ops`: 1 when each of
/// its ops appears as often as the node draws it, 0 when none does; -1 for
/// anything else (part of it, or more than once).
int times_drawn(const kiv::node& node, const std::multiset<std::string>& ops)
{
    kiv::dyn_arena arena;
    const auto own = drawn_ops(node.render_passes(arena));
    if (own.empty())
        return -1;
    std::set<int> multiples;
    for (const auto& op : own)
    {
        const auto found = ops.count(op), drawn = own.count(op);
        multiples.insert(found % drawn == 0 ? int(found / drawn) : -1);
    }
    return multiples.size() == 1 ? *multiples.begin() : -1;
}

class surface_passes : public testing::Test
{
protected:
    surface_passes()
    {
        auto& surface = h_.surface();
        surface.document_end_beats(64);
        // A quarter of the song's length, from its middle; the lanes twice as
        // high as the lane area shows them all: lanes 0 and 1 on screen, 2 at
        // the window's bottom, 3 below it.
        event_surface::CamParams camera { 0, std::log(4.0), std::log(2.0), 0.5, 0, 0.5, 0 };
        surface.jump_camera(camera);
        h_.frame();
        const auto left = surface.global_to_local(kiv::tpoint<double> { 0, 0 });
        const auto right = surface.global_to_local(kiv::tpoint<double> { W, H });
        begin_ = left.x;
        end_ = right.x;
    }

    /// Places a record loop; the lane's nodes are rebuilt, so look its node up with node().
    void region(int lane, double begin, double end, const std::string& name)
    {
        h_.place(lane, begin, end, Region::RecordLoop, name);
    }
    event_surface::RegionNode& node(int lane, double beat) { return *h_.lane(lane).region_at(beat); }

    /// The surface's passes in layer 0, as the stage's walk from the root asks for them.
    std::multiset<std::string> surface_ops()
    {
        h_.frame();
        const auto& surface = h_.surface();
        kiv::render_state state;
        state.transform = surface.parent->global_transform();
        state.clip = { 0, 0, W, H };
        kiv::dyn_arena arena;
        return drawn_ops(surface.render_passes_deep(arena, 0, state));
    }

    /// Everything the stage draws in a frame, every layer.
    std::multiset<std::string> stage_ops() { return drawn_ops(kiv::detail::impl_of(h_.stage()).render_passes()); }

    surface_harness h_ { { Track::audio, Track::audio, Track::audio, Track::audio }, W, H };
    double begin_ = 0, end_ = 0;
};

TEST_F(surface_passes, regions_within_the_visible_beats_and_their_descendants_on_screen_are_drawn_once)
{
    ASSERT_GT(begin_, 4);
    ASSERT_LT(end_, 56);
    region(0, begin_ - 4, begin_, "Before");
    region(0, begin_ + 2, begin_ + 6, "Inside");
    region(0, end_ - 2, end_ + 2, "Straddling");
    region(2, end_, end_ + 4, "From the end");
    region(1, begin_ + 2, begin_ + 6, "Hidden");
    region(3, begin_ + 2, begin_ + 6, "Below");
    const auto& before = node(0, begin_ - 1);
    const auto& inside = node(0, begin_ + 3);
    const auto& straddling = node(0, end_);
    const auto& from_the_end = node(2, end_ + 1);
    auto& hidden = node(1, begin_ + 3);
    hidden.visible = false;
    const auto& below_the_window = node(3, begin_ + 3);
    ASSERT_GE(below_the_window.local_to_global(below_the_window.stored_bounds).y, H);

    const auto ops = surface_ops();
    struct expectation
    {
        const event_surface::RegionNode& node;
        int look, name;
        const char* why;
    };
    for (const auto& [node, look, name, why] : {
             expectation { before, 0, 0, "ends where the visible beats begin" },
             expectation { inside, 1, 1, "lies within them" },
             expectation { straddling, 1, 1, "reaches past their end" },
             expectation { from_the_end, 0, 0, "begins where they end" },
             expectation { below_the_window, 1, 0, "is on a lane below the window: its look, not its label" },
         })
    {
        const auto& label = *static_cast<const event_surface::LoopNode&>(node).name_label;
        EXPECT_EQ(times_drawn(node, ops), look) << node.region()->name() << " " << why;
        EXPECT_EQ(times_drawn(label, ops), name) << "the label of " << node.region()->name() << ", which " << why;
    }
    const auto& hidden_label = *static_cast<const event_surface::LoopNode&>(hidden).name_label;
    EXPECT_EQ(times_drawn(hidden_label, ops), 0) << "a hidden region's label";
}

TEST_F(surface_passes, a_child_with_a_layer_of_its_own_and_the_hovered_header_are_left_to_the_stage)
{
    region(0, begin_ + 2, begin_ + 6, "Loop");
    auto& loop = node(0, begin_ + 3);
    auto& raised = loop.add_child<kiv::node>();
    raised.transform_mode = kiv::transform_mode::absolute;
    raised.set_bounds(loop.local_to_global(loop.stored_bounds));
    raised.fill_color = kiv::color(0x80ff8000);
    raised.z_index(100);
    auto& raised_child = raised.add_child<kiv::node>();
    raised_child.transform_mode = kiv::transform_mode::absolute;
    raised_child.set_bounds({ 300, 100, 10, 10 });
    raised_child.fill_color = kiv::color(0xff00ff80);

    auto& surface = h_.surface();
    const auto header = [&](int lane) -> const kiv::node& { return h_.lane(lane).header(); };
    for (const int hovered : { 1, 0 })
    {
        surface.hover_lane(hovered);
        const auto own = surface_ops();
        const auto all = stage_ops();
        for (const auto* node : { &raised, &raised_child })
        {
            EXPECT_EQ(times_drawn(*node, own), 0) << "the surface leaves the raised subtree to the stage";
            EXPECT_EQ(times_drawn(*node, all), 1) << "the stage draws it in its layer";
        }
        for (const int lane : { 0, 1, 2 })
        {
            EXPECT_EQ(times_drawn(header(lane), own), lane == hovered ? 0 : 1)
                << "header " << lane << " with lane " << hovered << " hovered";
            EXPECT_EQ(times_drawn(header(lane), all), 1) << "header " << lane << " once in the whole frame";
        }
        EXPECT_EQ(times_drawn(header(3), all), 0) << "the header of the lane below the window";
    }
    EXPECT_EQ(times_drawn(*static_cast<event_surface::track_leader&>(h_.lane(2).header()).name_label, stage_ops()), 1)
        << "a header's descendants once too";
}

TEST_F(surface_passes, the_fills_of_a_lanes_regions_share_one_pass_and_other_lanes_have_their_own)
{
    region(0, begin_ + 2, begin_ + 4, "A");
    region(0, begin_ + 6, begin_ + 8, "B");
    region(1, begin_ + 2, begin_ + 4, "C");
    const auto& a = node(0, begin_ + 3);
    const auto& b = node(0, begin_ + 7);
    const auto& c = node(1, begin_ + 3);
    h_.frame();
    const auto& surface = h_.surface();
    kiv::render_state state;
    state.transform = surface.parent->global_transform();
    state.clip = { 0, 0, W, H };
    kiv::dyn_arena arena;
    const auto passes = surface.render_passes_deep(arena, 0, state);

    const auto fill_pass_of = [&](const kiv::node& node) {
        kiv::dyn_arena own_arena;
        const auto own = node.render_passes(own_arena);
        const render::op::fill_rect* first = nullptr;
        for (const auto& pass : own)
            if (const auto* fills = std::get_if<render::arena_vector<render::op::fill_rect>>(&pass))
                if (!first && !fills->empty())
                    first = &fills->front();
        for (std::size_t i = 0; first && i < passes.size(); ++i)
            if (const auto* fills = std::get_if<render::arena_vector<render::op::fill_rect>>(&passes[i]))
                for (const auto& op : *fills)
                    if (std::memcmp(&op, first, sizeof op) == 0)
                        return int(i);
        return -1;
    };
    ASSERT_NE(fill_pass_of(a), -1);
    EXPECT_EQ(fill_pass_of(a), fill_pass_of(b)) << "two regions of one lane";
    EXPECT_NE(fill_pass_of(a), fill_pass_of(c)) << "regions of two lanes";
    EXPECT_EQ(surface.last_pass_count(), int(passes.size())) << "the next frame is sized from this one";
}

} // namespace
