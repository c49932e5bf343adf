#include "base/dispatch.h"
#include "base/repeating_timer.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Records what ran, in order, and whether it ran on the main thread.
struct Journal
{
    std::mutex mutex;
    std::vector<std::string> entries;
    bool allOnMain = true;

    void add(std::string what)
    {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(what));
        allOnMain = allOnMain && ns::is_main_thread();
    }
    std::size_t size()
    {
        std::lock_guard lock(mutex);
        return entries.size();
    }
    std::size_t count(const std::string& what)
    {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), what));
    }
};

struct JournalTimer : juce::Timer
{
    explicit JournalTimer(Journal& j) : journal(j) {}
    void timerCallback() override
    {
        journal.add("juce timer");
        stopTimer();
    }
    Journal& journal;
};

} // namespace

TEST(MainLoop, LibraryTimersMessagesAndQueueHelpersAllRunOnTheMainThread)
{
    ASSERT_TRUE(ns::is_main_thread());
    Journal journal;
    JournalTimer timer(journal);
    timer.startTimer(20);

    int repeats = 0;
    auto repeating = ns::async_repeating(10ms, [&] {
        if (++repeats == 3)
            journal.add("repeating x3");
    });

    std::thread worker([&] {
        juce::MessageManager::callAsync([&] { journal.add("callAsync"); });
        ns::async_queue(ns::main_queue(), [&] { journal.add("async 1"); });
        ns::async_queue(ns::main_queue(), [&] { journal.add("async 2"); });
        (void) ns::async_queue_after(30ms, ns::main_queue(), [&] { journal.add("after 30ms"); });
        auto ran = ns::sync_queue(ns::main_queue(), [&] {
            journal.add("sync");
            return 42;
        });
        // The task has run when sync_queue returns: get() does not wait.
        EXPECT_EQ(ran.wait_for(0s), std::future_status::ready);
        EXPECT_EQ(ran.get(), 42);
    });

    EXPECT_TRUE(vyr::test::run_main_loop_until([&] { return journal.size() >= 7; }, 5s));
    worker.join();
    repeating = {};

    EXPECT_TRUE(journal.allOnMain);
    for (const char* what : { "juce timer", "repeating x3", "callAsync", "async 1", "async 2", "after 30ms", "sync" })
        EXPECT_EQ(journal.count(what), 1u) << what;
    // Main-queue tasks from one thread run in the order they were sent.
    const auto& e = journal.entries;
    const auto at = [&](const char* what) { return std::find(e.begin(), e.end(), what) - e.begin(); };
    EXPECT_LT(at("async 1"), at("async 2"));
    EXPECT_LT(at("async 2"), at("sync"));
    EXPECT_LT(at("sync"), at("after 30ms"));
}

TEST(MainLoop, SyncQueueOnTheMainThreadRunsAtOnce)
{
    bool ran = false;
    auto future = ns::sync_queue(ns::main_queue(), [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(future.wait_for(0s), std::future_status::ready);
}

TEST(MainLoop, ExceptionsLandInTheFuture)
{
    auto future = ns::async_queue(ns::main_queue(), [] { throw std::runtime_error("boom"); });
    ns::async_queue(ns::main_queue(), [] { throw std::runtime_error("dropped"); }); // future dropped: nothing happens
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return future.wait_for(0s) == std::future_status::ready; }));
    EXPECT_THROW(future.get(), std::runtime_error);
}

TEST(MainLoop, GlobalQueueRunsOffTheMainThreadWithArguments)
{
    auto future = ns::async_queue(ns::global_queue(), [](int a, std::string b) {
        return std::make_pair(ns::is_main_thread(), b + std::to_string(a));
    }, 7, std::string("x"));
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    const auto [onMain, text] = future.get();
    EXPECT_FALSE(onMain);
    EXPECT_EQ(text, "x7");
}

TEST(MainLoop, RepeatingTimerStopsWhenItsHandleGoes)
{
    int calls = 0;
    {
        auto timer = ns::async_repeating(5ms, [&] { ++calls; });
        ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return calls >= 2; }, 5s));
    }
    const int seen = calls;
    vyr::test::run_main_loop_for(60ms);
    EXPECT_EQ(calls, seen);
}

TEST(MainLoop, MainQueueKeepsRunningInsideANestedLoop)
{
    // A task that runs a nested loop (as a modal dialog does) lets later tasks
    // and the library's messages run inside it.
    bool inner = false, message = false, nestedDone = false;
    ns::async_queue(ns::main_queue(), [&] {
        ns::async_queue(ns::main_queue(), [&] { inner = true; });
        juce::MessageManager::callAsync([&] { message = true; });
        nestedDone = vyr::test::run_main_loop_until([&] { return inner && message; }, 5s);
    });
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return nestedDone; }, 6s));
    EXPECT_TRUE(inner);
    EXPECT_TRUE(message);
}
