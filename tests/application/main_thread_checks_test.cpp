// In the checking builds (debug and sanitizer), the song's and the stage's
// mutators abort when a worker calls them, naming the function and the thread;
// the same calls on the main thread go through.
#include "base/thread_check.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

void on_a_worker(const std::function<void()>& call)
{
    std::thread worker(call);
    worker.join();
}

TEST(MainThreadChecks, SongAndStageMutatorsAbortOnAnotherThreadOnly)
{
    if (!VYR_THREAD_CHECKS_ACTIVE)
        GTEST_SKIP() << "this build has no main-thread checks";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    kiv::stage stage;
    vyr::test::offline_song song;
    kiv::event press;
    press.type = kiv::event_type::mouse_down;

    struct call_case
    {
        const char* function;
        std::function<void()> call;
    };
    const call_case cases[] = {
        { "kiv::stage_impl::root", [&] { stage.root(std::make_shared<kiv::node>(stage, nullptr)); } },
        { "kiv::stage_impl::route", [&] { stage.route(press); } },
        { "kiv::stage_impl::flash_message", [&] { stage.flash_message("Tempo", kiv::colors::vantor_blue); } },
        { "Application::Document::create_track", [&] { song.song->create_track(Audio::Track::audio); } },
        { "Application::Document::mark_unchanged", [&] { song.song->mark_unchanged(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.function);
        EXPECT_DEATH(on_a_worker(c.call),
                     std::string("Main thread only: .*") + c.function + ".* was called from thread .*; the main thread is");
        c.call();
    }
    EXPECT_EQ(song.song->tracks.size(), 1u);
}

} // namespace
