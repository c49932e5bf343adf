// Track headers in the real window, driven by xdotool under an X server: a
// header dragged down one row moves its track while the pointer moves, Shift
// at the release drops a copy instead, a song of one lane ignores the drag,
// and the options menu opens on a right click. Skipped without a display.
#include "application/application.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_leader.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "platform/stage_window.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "tests/support/window_driver.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using vyr::test::run_main_loop_for;
using vyr::test::run_main_loop_until;

namespace {

class TrackHeaderWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = vyr::test::why_no_window_driving(); !why.empty())
            GTEST_SKIP() << why;
        app().pimpl().initialize();
        stage().show([] {});
        ASSERT_TRUE(run_main_loop_until([this] { return platform::frame_counts(stage()).frames >= 2; }));
        root = stage().root(std::make_shared<kiv::node>(stage(), nullptr));
        driver.emplace(stage());
    }
    void TearDown() override
    {
        if (view != nullptr)
            root->remove_child(view);
        Application::Application::destroy();
    }

    static Application::Application& app() { return Application::Application::get(); }
    static kiv::stage& stage() { return *app().stage(); }

    void show(const std::vector<std::string>& names)
    {
        auto song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Song", &app(),
                                                            engine.context, engine.patchbay);
        for (const auto& name : names)
            song->create_track(Audio::Track::audio).setName(name);
        song->set_folder(vyr::test::fresh_folder("song") / "Song.vyr");
        auto made = std::make_shared<event_surface::arrangement_view>(stage(), root, std::move(song));
        view = made.get();
        root->add_child_node(std::move(made));
        view->init_ui();
        run_main_loop_for(std::chrono::milliseconds(300));
    }

    std::string lane_names() const
    {
        std::string names;
        for (auto* l : view->surface().lanes())
            names += l->track.name();
        return names;
    }

    /// The window point at the middle of a lane's header plate, left of its name.
    kiv::tpoint<double> header_point(int lane) const
    {
        auto* l = view->surface().lanes().at(std::size_t(lane));
        const auto r = l->local_to_global(l->leader().stored_bounds);
        return { r.x + 8, r.y + r.h / 2 };
    }

    void drive(const std::string& commands) { ASSERT_TRUE(driver->run(commands)); }

    std::string over(kiv::tpoint<double> p) const { return driver->over(p.x, p.y); }

    /// Presses on a point, moves down by `dy` in small steps, and releases there.
    std::string drag_down(kiv::tpoint<double> from, double dy, const std::string& before_release = "") const
    {
        std::string script = over(from) + " sleep 0.3 mousedown 1 sleep 0.2";
        for (int step = 1; step <= 8; ++step)
            script += " " + over({ from.x, from.y + dy * step / 8 }) + " sleep 0.08";
        return script + " " + before_release + " sleep 0.2 mouseup 1";
    }

    vyr::test::offline_engine_root engine;
    kiv::node* root = nullptr;
    event_surface::arrangement_view* view = nullptr;
    std::optional<vyr::test::window_driver> driver;
};

TEST_F(TrackHeaderWindow, ADraggedHeaderMovesItsTrackOneRowDownWhileThePointerMoves)
{
    show({ "A", "B", "C", "D" });
    const auto from = header_point(0);
    const double row = header_point(1).y - from.y;
    std::string seen;
    // Watch the order while the pointer is still held.
    drive(over(from) + " sleep 0.3 mousedown 1 sleep 0.2 " + over({ from.x, from.y + row / 2 }) + " sleep 0.1 "
          + over({ from.x, from.y + row * 1.2 }) + " sleep 0.5");
    run_main_loop_for(std::chrono::milliseconds(200));
    seen = lane_names();
    drive("mouseup 1");
    run_main_loop_for(std::chrono::milliseconds(300));
    EXPECT_EQ(seen, "BACD") << "live, before the release";
    EXPECT_EQ(lane_names(), "BACD");
    EXPECT_EQ(&view->surface().lanes()[1]->track, &view->document().tracks[1]);
}

TEST_F(TrackHeaderWindow, ShiftAtTheReleaseDropsACopyAndLeavesTheTrackInPlace)
{
    show({ "A", "B", "C" });
    const auto from = header_point(0);
    const double row = header_point(1).y - from.y;
    drive("keydown shift sleep 0.1 " + drag_down(from, row * 1.2) + " sleep 0.1 keyup shift");
    run_main_loop_for(std::chrono::milliseconds(300));
    ASSERT_EQ(view->surface().lanes().size(), 4u);
    EXPECT_EQ(view->surface().lanes()[0]->track.name(), "A") << lane_names();
    EXPECT_EQ(view->surface().lanes()[1]->track.name(), "B");
    EXPECT_NE(view->surface().lanes()[2]->track.name().find('A'), std::string::npos) << lane_names();
}

TEST_F(TrackHeaderWindow, ASongOfOneLaneIgnoresTheDrag)
{
    show({ "Solo" });
    const auto from = header_point(0);
    drive(drag_down(from, 120));
    run_main_loop_for(std::chrono::milliseconds(300));
    EXPECT_EQ(lane_names(), "Solo");
    EXPECT_EQ(view->surface().lanes().size(), 1u);
}

TEST_F(TrackHeaderWindow, ARightClickOpensTheOptionsMenu)
{
    show({ "A", "B" });
    const auto at = header_point(1);
    // The menu's second item is "Lock Performances" or "Unlock Performances": Down twice past
    // "Hover Auditioning", then Return.
    drive(over(at) + " sleep 0.3 click 3 sleep 0.8 key Down sleep 0.1 key Down sleep 0.1 key Return");
    run_main_loop_for(std::chrono::milliseconds(300));
    const auto& steps = kiv::detail::impl_of(stage()).undo.undo_stack;
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().name, "Unlock/Unseal Track \"B\"");
}

} // namespace
