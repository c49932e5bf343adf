// The probe that the real-time checks stand on: on a watched thread it counts
// each kind of thing a real-time thread must not do, and nothing while the
// thread is not watched; a wait on a mutex is that mutex's, not a system
// call; a named mutex has its holds timed and what its holders allocate
// counted; threads found by name are watched from within themselves; and
// what it saw can be told by function name.
#include "tests/support/realtime_probe.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

namespace probe = vyr::test::realtime_probe;
using namespace std::chrono_literals;

/// Runs `action` on the calling thread while it is watched, and returns what was counted.
probe::tally watched(const std::function<void()>& action)
{
    auto& self = probe::thread::current();
    (void)self.take();
    {
        const probe::watching scope(self);
        action();
    }
    return self.take();
}

struct Case
{
    const char* name;
    std::function<void()> action;
    std::uint64_t probe::tally::*counted;
    bool isSyscall;
};

TEST(RealtimeProbe, counts_each_kind_on_a_watched_thread_and_nothing_unwatched)
{
    std::mutex mutex;
    std::shared_mutex shared;
    std::FILE* sink = std::fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const char byte = 'x';
    std::vector<std::unique_ptr<int>> made;
    const Case cases[] = {
        { "operator new", [&] { made.push_back(std::make_unique<int>(1)); made.pop_back(); }, &probe::tally::allocations, false },
        { "operator delete", [&] { made.pop_back(); }, &probe::tally::frees, false },
        { "std::mutex", [&] { std::lock_guard lock(mutex); }, &probe::tally::locks, false },
        { "std::shared_mutex, shared", [&] { std::shared_lock lock(shared); }, &probe::tally::locks, false },
        { "try_lock", [&] { if (mutex.try_lock()) mutex.unlock(); }, &probe::tally::tryLocks, false },
        { "syscall()", [] { (void)syscall(SYS_getpid); }, &probe::tally::syscalls, true },
        { "write()", [&] { (void)write(pipeEnds[1], &byte, 1); }, &probe::tally::syscalls, true },
        // Made inside the C library, past any wrapper a program could replace.
        { "fflush()", [&] { std::fputc('x', sink); std::fflush(sink); }, &probe::tally::syscalls, true },
        { "sleep_for", [] { std::this_thread::sleep_for(1us); }, &probe::tally::syscalls, true },
        // A call the probe cannot make for the thread: the thread makes it itself.
        { "a new thread", [] { std::thread([] {}).join(); }, &probe::tally::syscalls, true },
    };
    const bool syscallsCounted = probe::thread::current().countsSyscalls();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.isSyscall && !syscallsCounted)
            continue;
        if (c.counted == &probe::tally::frees)
            made.push_back(std::make_unique<int>(2));
        const auto seen = watched(c.action);
        EXPECT_GE(seen.*c.counted, 1u);
        if (c.counted == &probe::tally::locks)
        {
            ASSERT_EQ(seen.lockUses.size(), 1u);
            EXPECT_EQ(seen.lockUses[0].locks, 1u);
        }
        if (!c.isSyscall)
            EXPECT_EQ(seen.syscalls, 0u);

        if (c.counted == &probe::tally::frees)
            made.push_back(std::make_unique<int>(2));
        auto& self = probe::thread::current();
        (void)self.take();
        c.action();
        const auto unseen = self.take();
        EXPECT_EQ(unseen.allocations + unseen.frees + unseen.locks + unseen.tryLocks + unseen.syscalls, 0u);
    }
    std::fclose(sink);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    if (!syscallsCounted)
        GTEST_SKIP() << "this kernel does not dispatch system calls to the program: they were not counted";
}

TEST(RealtimeProbe, a_wait_for_a_mutex_is_the_mutex_s_and_its_holds_are_timed)
{
    std::mutex mutex;
    ASSERT_TRUE(probe::timed_locks::add(&mutex, sizeof mutex));
    std::atomic<bool> held { false };
    std::thread holder([&] {
        std::lock_guard lock(mutex);
        held = true;
        auto made = std::make_unique<int>(5); // made and freed while holding it
        std::this_thread::sleep_for(30ms);
    });
    while (!held)
        std::this_thread::yield();
    const auto seen = watched([&] { std::lock_guard lock(mutex); });
    holder.join();
    const auto times = probe::timed_locks::of(&mutex);
    probe::timed_locks::clear();

    EXPECT_EQ(seen.locks, 1u);
    EXPECT_EQ(seen.syscalls, 0u) << "the futex wait belongs to the lock";
    ASSERT_EQ(seen.lockUses.size(), 1u);
    EXPECT_EQ(seen.lockUses[0].mutex, mutex.native_handle());
    EXPECT_GE(seen.lockUses[0].longestWaitNs, 10'000'000);
    if (probe::thread::current().countsSyscalls())
        EXPECT_EQ(seen.lockUses[0].waits, 1u);
    EXPECT_EQ(times.locks, 2u);
    EXPECT_GE(times.longestHoldNs, 25'000'000) << "the other thread held it for 30 ms";
    EXPECT_GE(times.longestWatchedWaitNs, 10'000'000);
    EXPECT_LT(times.longestWatchedHoldNs, 25'000'000);
    EXPECT_EQ(times.allocationsWhileHeld, 1u);
    EXPECT_EQ(times.freesWhileHeld, 1u);
    EXPECT_TRUE(times.firstWhileHeld);
}

TEST(RealtimeProbe, watches_threads_found_by_name_from_within_them)
{
    std::atomic<bool> stop { false }, go { false }, done { false };
    std::thread worker([&] {
        pthread_setname_np(pthread_self(), "probe:worker");
        while (!stop)
        {
            if (go.exchange(false))
            {
                {
                    // Freed before the main thread hears it is done.
                    auto made = std::make_unique<int>(3);
                    asm volatile("" : : "r"(made.get()) : "memory");
                    (void)syscall(SYS_getpid);
                }
                done = true;
            }
            std::this_thread::sleep_for(100us);
        }
    });
    std::vector<probe::thread*> found;
    for (int attempt = 0; attempt < 1000 && found.empty(); ++attempt)
    {
        found = probe::thread::named("probe:worker");
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(found.size(), 1u);
    probe::thread& other = *found[0];

    // Unwatched, it allocates and calls unseen.
    go = true;
    while (!done)
        std::this_thread::yield();
    done = false;
    EXPECT_EQ(other.take().allocations, 0u);

    other.watch(true);
    go = true;
    while (!done)
        std::this_thread::yield();
    other.watch(false);
    const auto seen = other.take();
    stop = true;
    worker.join();
    EXPECT_EQ(seen.allocations, 1u);
    EXPECT_EQ(seen.frees, 1u);
    if (other.countsSyscalls())
        EXPECT_GE(seen.syscalls, 1u) << "the worker's own call";
}

[[gnu::noinline]] void allocate_for_the_probe(std::unique_ptr<int>& into)
{
    into = std::make_unique<int>(4);
    asm volatile("" ::: "memory");
}

TEST(RealtimeProbe, tells_where_it_saw_the_first_allocation)
{
    std::unique_ptr<int> into;
    const auto seen = watched([&] { allocate_for_the_probe(into); });
    ASSERT_TRUE(seen.firstAllocation);
    EXPECT_NE(probe::describe(seen.firstAllocation.stack).find("allocate_for_the_probe"), std::string::npos)
        << probe::describe(seen.firstAllocation.stack);
}

} // namespace
