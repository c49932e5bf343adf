// The flash message and the metronome flash, frame by frame on a stepped
// clock; files dropped on the stage; overlays that go with a replaced root.
#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kiv;
using namespace std::chrono;

namespace {

struct overlays : testing::Test
{
    overlays()
    {
        saved_limit = settings::fps_limited;
        settings::fps_limited = false;
        impl.clock = [this] { return now; };
    }
    ~overlays() override { settings::fps_limited = saved_limit; }

    /// One frame 1/60 s after the last.
    void frame()
    {
        now += microseconds(16667);
        impl.update();
    }

    bool saved_limit;
    steady_clock::time_point now = steady_clock::now();
    std::unique_ptr<stage> s = test::make_stage(1000, 700);
    stage_impl& impl = kiv::detail::impl_of(*s);
    node& root = test::install_root(*s);
};

} // namespace

TEST_F(overlays, a_flash_message_fades_in_holds_and_fades_out)
{
    impl.flash_message("Saved", color(0xff00ff00));
    ASSERT_NE(impl.flash_text, nullptr);
    EXPECT_EQ(impl.flash_text->z_index(), 1e50);
    EXPECT_FALSE(impl.flash_text->interactive());
    EXPECT_EQ(impl.flash_text->color.alpha(), 0);

    int fade_in = 0;
    while (impl.flash_state == 0)
    {
        frame();
        fade_in += impl.flash_state == 0 ? 1 : 0;
    }
    EXPECT_EQ(fade_in, 21);
    const auto hold_start = now;
    while (impl.flash_state == 1)
    {
        frame();
        if (impl.flash_state == 1)
        {
            EXPECT_EQ(impl.flash_text->fill_color.alpha(), 179);
            EXPECT_EQ(impl.flash_text->color.alpha(), 255);
            EXPECT_EQ(impl.flash_text->color.green(), 255);
        }
    }
    EXPECT_GT(now - hold_start, seconds(1));
    EXPECT_LT(now - hold_start, milliseconds(1050));
    int fade_out = 0;
    while (impl.flash_state == 2)
    {
        frame();
        fade_out += impl.flash_text != nullptr ? 1 : 0;
    }
    EXPECT_EQ(fade_out, 22) << "22 frames of fading, removed on the 23rd";
    EXPECT_EQ(impl.flash_text, nullptr);
    EXPECT_EQ(root.children.size(), 0u);
}

TEST_F(overlays, a_new_message_restarts_the_hold_and_the_box_is_centred)
{
    impl.flash_message("one", colors::white);
    for (int i = 0; i < 22; ++i)
        frame();
    ASSERT_EQ(impl.flash_state, 1);
    now += milliseconds(900);
    impl.flash_message("two", colors::white);
    frame();
    now += milliseconds(900);
    frame();
    EXPECT_EQ(impl.flash_state, 1) << "the second text holds a full second again";
    EXPECT_EQ(impl.flash_text->text_value, "two");
    while (impl.flash_state != 2)
        frame();
    frame();
    frame();
    impl.flash_message("three", colors::white);
    EXPECT_EQ(impl.flash_state, 1) << "during the fade-out it jumps back to holding";
    frame();
    EXPECT_EQ(impl.flash_text->fill_color.alpha(), 179);

    // The box: 25 points either side and 15 above and below the text, its top 215
    // points above the bottom of the view.
    const auto text = impl.flash_text->rendered_size();
    const auto b = impl.flash_text->bounds();
    EXPECT_DOUBLE_EQ(b.x, (1000 - text.w) / 2 - 25);
    EXPECT_DOUBLE_EQ(b.y, 700 - 215);
    EXPECT_DOUBLE_EQ(b.w, text.w + 50);
    EXPECT_DOUBLE_EQ(b.h, text.h + 30);
}

TEST_F(overlays, the_limited_frame_rate_fades_in_half_the_frames)
{
    settings::fps_limited = true;
    impl.flash_message("limited", colors::white);
    int fade_in = 0;
    while (impl.flash_state == 0)
    {
        frame();
        fade_in += impl.flash_state == 0 ? 1 : 0;
    }
    EXPECT_EQ(fade_in, 10);
}

TEST_F(overlays, metronome_beats_from_another_thread_flash_the_window)
{
    std::thread audio([this] { impl.visual_metronome("", colors::black); });
    audio.join();
    EXPECT_EQ(impl.metronome_node, nullptr) << "the beat only sets a flag";
    impl.visual_metronome("", colors::black);
    frame();
    ASSERT_NE(impl.metronome_node, nullptr);
    EXPECT_EQ(impl.metronome_node->fill_color.alpha(), 230);
    EXPECT_EQ(impl.metronome_node->bounds(), (trect<double> {0, 0, 1000, 700}));
    EXPECT_FALSE(impl.metronome_node->interactive());
    root.set_bounds({0, 0, 1000, 700});
    EXPECT_EQ(impl.node_at({500, 350}), &root) << "clicks pass through the flash";
    frame();
    EXPECT_EQ(impl.metronome_state, 2) << "the hold ends once 10 ms have passed";
    std::vector<int> alphas;
    for (frame(); impl.metronome_node != nullptr; frame())
        alphas.push_back(impl.metronome_node->fill_color.alpha());
    EXPECT_EQ(alphas.size(), 10u) << "10 frames of fading, removed in the 11th";
    EXPECT_EQ(alphas.front(), 230);
    EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend()));

    // Several beats between two frames make one flash.
    impl.visual_metronome("", colors::black);
    impl.visual_metronome("", colors::black);
    frame();
    EXPECT_EQ(root.children.size(), 1u);
    EXPECT_FALSE(impl.metronome_trigger);
}

TEST_F(overlays, overlays_go_with_a_replaced_root)
{
    impl.flash_message("going", colors::white);
    impl.visual_metronome("", colors::black);
    frame();
    test::install_root(*s);
    EXPECT_EQ(impl.flash_text, nullptr);
    EXPECT_EQ(impl.metronome_node, nullptr);
    frame();
    impl.flash_message("again", colors::white);
    EXPECT_NE(impl.flash_text, nullptr);
    EXPECT_EQ(impl.flash_state, 0);
}

TEST_F(overlays, an_empty_view_freezes_the_frame)
{
    impl.flash_message("wait", colors::white);
    impl.content_resized({0, 700});
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(impl.flash_state, 0);
    EXPECT_DOUBLE_EQ(impl.flash_level, 1.0);
}

TEST(stage_drops, dropped_files_reach_the_accepting_node_under_the_point)
{
    auto s = test::make_stage(800, 600);
    auto& root = test::install_root(*s);
    root.set_bounds({0, 0, 800, 600});
    auto& lane = root.add_child<node>();
    lane.set_bounds({100, 100, 300, 100});
    auto& label = lane.add_child<node>();
    label.set_bounds({110, 110, 50, 20});
    std::vector<std::string> received;
    lane.drag_drop = [&](const event& e) {
        const auto [type, data] = kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::drag);
        EXPECT_EQ(type, "file");
        received = data.get<std::vector<std::string>>();
        e.handled = true;
    };
    EXPECT_TRUE(kiv::detail::impl_of(*s).drop_files({120, 115}, {"/tmp/kick drum.wav", "/tmp/snare.wav"}));
    EXPECT_EQ(received, (std::vector<std::string> {"/tmp/kick drum.wav", "/tmp/snare.wav"}));
    EXPECT_EQ(kiv::detail::impl_of(*s).clipboard_contents(clipboard_type::drag).first, "unknown") << "the drop is over";
    received.clear();
    EXPECT_FALSE(kiv::detail::impl_of(*s).drop_files({600, 400}, {"/tmp/x.wav"})) << "nothing there accepts it";
    EXPECT_TRUE(received.empty());

    // A node that detaches itself in its hook outlives the hook (the sanitizers watch
    // it); detached, it has no parent to pass the drop on to.
    label.drag_drop = [&](const event&) { lane.remove_child(&label); };
    received.clear();
    EXPECT_FALSE(kiv::detail::impl_of(*s).drop_files({120, 115}, {"/tmp/x.wav"}));
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(lane.children.empty());

    // A failing drop handler goes to the stage's exception handler.
    std::string reported;
    s->exception_handler([&](const std::exception& e) { reported = e.what(); });
    lane.drag_drop = [](const event&) { throw std::runtime_error("cannot import"); };
    EXPECT_FALSE(kiv::detail::impl_of(*s).drop_files({120, 115}, {"/tmp/x.wav"}));
    EXPECT_EQ(reported, "cannot import");
}
