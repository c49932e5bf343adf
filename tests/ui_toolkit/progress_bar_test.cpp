#include "tests/support/environment.h"
#include "ui_toolkit/stage_access.h"
#include "tests/ui_toolkit/toolkit_fixtures.h"

#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace kiv;

namespace {

struct progress_fixture : testing::Test
{
    // Declared first so that it outlives the bar: a held leaf reads it until the
    // bar's destruction has waited for the work.
    std::atomic<bool> release {false};
    /// Set by a blocked operation once it has stored its progress.
    std::atomic<bool> halfway {false};
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
    node& box = root.add_child<node>();
    progress_bar& bar = box.add_child<progress_bar>();
    std::vector<std::string> reported;

    void SetUp() override
    {
        s->exception_handler([this](const std::exception& e) { reported.push_back(e.what()); });
        box.fill_color = colors::black;
        bar.fade_root = &box;
        bar.set_bounds({0, 0, 200, 20});
        bar.border_width = 1;
        bar.corner_radius = 8;
    }
    void TearDown() override { release = true; }

    // Runs frames until the box is removed and destroyed (or the time runs out); the
    // frame count. The box and the bar must not be touched afterwards.
    int frames_until_removed()
    {
        const std::weak_ptr<node> alive = box.weak_from_this();
        int frames = 0;
        const bool removed = vyr::test::run_main_loop_until([&] {
            if (alive.expired())
                return true;
            ++frames;
            kiv::detail::impl_of(*s).update();
            return false;
        });
        EXPECT_TRUE(removed);
        return frames;
    }
};

} // namespace

TEST_F(progress_fixture, progress_sums_the_leaves_and_the_fill_starts_as_a_rounded_end)
{
    bar.add_op([this](std::atomic<double>& p) {
        p = 0.5;
        halfway = true;
        while (!release)
            std::this_thread::yield();
    });
    bar.add_op([](std::atomic<double>& p) { p = 1.0; });
    auto nested = std::make_unique<details::group_op_t>(&bar);
    nested->add_op([](std::atomic<double>&) {}).add_op([](std::atomic<double>&) {}).add_op([](std::atomic<double>&) {});
    EXPECT_EQ(nested->nitems(), 3);
    nested->final_op = std::make_unique<details::single_op_t>(&bar, [](std::atomic<double>&) {});
    EXPECT_EQ(nested->nitems(), 4);
    bar.group.ops.push_back(std::move(nested));

    bar.on_update();
    EXPECT_EQ(bar.fill->bounds(), (trect<double> {})) << "not started: nothing moves";
    bar.start();
    // The blocked operation may start on its worker after the others have ended.
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return bar.pending == 1 && halfway; })) << bar.pending;
    bar.on_update();
    EXPECT_NEAR(bar.fraction, (0.5 + 1.0) / 6, 1e-12);
    EXPECT_DOUBLE_EQ(bar.fill->bounds().w, 14 + (198 - 14) * bar.fraction);
    EXPECT_DOUBLE_EQ(bar.fill->corner_radius, 7);
}

TEST_F(progress_fixture, a_final_operation_runs_after_its_group_on_the_worker)
{
    std::atomic<int> finished {0};
    std::atomic<bool> final_saw_all {false};
    std::thread::id final_thread;
    auto nested = std::make_unique<details::group_op_t>(&bar);
    for (int i = 0; i < 3; ++i)
        nested->add_op([&](std::atomic<double>&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++finished;
        });
    nested->final_op = std::make_unique<details::single_op_t>(&bar, [&](std::atomic<double>&) {
        final_saw_all = finished == 3;
        final_thread = std::this_thread::get_id();
    });
    bar.group.ops.push_back(std::move(nested));
    bar.start();
    frames_until_removed();
    EXPECT_TRUE(final_saw_all);
    EXPECT_NE(final_thread, std::this_thread::get_id());
}

TEST_F(progress_fixture, the_box_fades_with_its_text_and_goes_away)
{
    auto& caption = box.add_child<text_node>();
    caption.color = colors::white;
    settings::fps_limited = false;
    bar.add_op([](std::atomic<double>& p) { p = 1.0; });
    bar.start();
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return bar.pending == 0; }));
    bar.on_update();
    EXPECT_DOUBLE_EQ(bar.fade, 0.995) << "the fade starts on the first frame with nothing pending";
    EXPECT_EQ(caption.color.alpha(), std::lround(255 * 0.995));
    EXPECT_EQ(bar.fraction, 1.0);
    EXPECT_GT(frames_until_removed(), 20) << "an accelerating fade, not an instant one";
    settings::fps_limited = true;
}

TEST_F(progress_fixture, a_failing_leaf_still_ends_the_progress_and_reports_its_error)
{
    bar.add_op([](std::atomic<double>&) { throw std::runtime_error("the file is not audio"); });
    bar.add_op([](std::atomic<double>& p) { p = 1.0; });
    bar.start();
    frames_until_removed();
    EXPECT_EQ(reported, std::vector<std::string> {"the file is not audio"});
}

// Whatever ends what the operations work on first stops them: each ends at
// its next stopping point (here, its next look at the flag), nested groups'
// too, before the call returns; the bar then finishes as after any end.
TEST_F(progress_fixture, stopping_ends_every_operation_before_it_returns)
{
    std::atomic<int> running {0};
    std::atomic<int> ended {0};
    const auto until_stopped = [&, stop = bar.stop_flag()](std::atomic<double>& progress) {
        running.fetch_add(1);
        while (!stop->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        progress.store(1.0);
        ended.fetch_add(1);
    };
    bar.add_op(until_stopped);
    auto nested = std::make_unique<details::group_op_t>(&bar);
    nested->add_op(until_stopped);
    nested->final_op = std::make_unique<details::single_op_t>(&bar, until_stopped);
    bar.group.ops.push_back(std::move(nested));
    bar.start();
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return running.load() == 2; }));

    stop_background_work(root);
    EXPECT_EQ(ended.load(), 3) << "the nested group's final operation ran and ended too";
    EXPECT_EQ(bar.pending.load(), 0);
    EXPECT_GT(frames_until_removed(), 0);
}

// A bar that goes while its operations run stops them rather than waiting for their end.
TEST_F(progress_fixture, a_bar_that_goes_stops_its_operations)
{
    std::atomic<bool> started {false};
    bar.add_op([&, stop = bar.stop_flag()](std::atomic<double>&) {
        started = true;
        // Unstopped, it would end on its own only after this.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop->load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    bar.start();
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return started.load(); }));
    const auto begun = std::chrono::steady_clock::now();
    root.remove_child(&box);
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
}
