// The real-time rule, kept true: song layouts a musician makes every day play
// through the device callback, on a thread of its own as a device runs it,
// while the main thread edits, retempos, transposes and switches songs; in
// no block, the first ones after a play, a change or a switch included, does
// the callback allocate, free, make a system call or take a lock other than
// those named below. The stretch-ahead workers must not allocate, free or
// lock either. The longest waits of the callback on the song's locks and
// the longest holds of them on the main thread are reported.
//
// Locks the callback may take, as the engine's design has it:
// - the sequencer's own lock and the graph's callback lock, held around the
//   whole block (the device callback's lock order);
// - the callback lock of each processor the audio library's graph runs,
//   which the library takes around that processor's block;
// - the song's track-list lock and each track's region-list lock, which the
//   main thread holds only briefly (so their holds are measured);
// - the lock of the audio library's resampler that a loop player plays
//   through (the loop players' design), a lock of its own that no other
//   thread takes while the player plays.
// Try-locks never wait: they are counted but allowed (the recorder files a
// take into a loop's history with one).
// The song-end notice, the one hand-off to the main thread that allocates,
// is never reached: the songs end far beyond what the layouts play.
#include "application/document.h"
#include "audio/track.h"
#include "base/main_loop.h"
#include "model/loop.h"
#include "tests/support/loop_layouts.h"
#include "tests/support/realtime_probe.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace probe = vyr::test::realtime_probe;
using namespace std::chrono_literals;
using vyr::test::layout_song;
using vyr::test::loop_layout;

/// The device callback run on a thread of its own, each call watched by the
/// probe and tagged with the block's number; the driver's own work between
/// the calls is not watched.
class watched_device
{
public:
    explicit watched_device(layout_song& song) : song_(song)
    {
        thread_ = std::thread([this] { run_(); });
        while (self_.load() == nullptr)
            std::this_thread::yield();
    }
    ~watched_device() { stop(); }

    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    long blocks() const { return blocks_.load(); }
    /// Waits until `count` more blocks have run.
    void wait_blocks(long count)
    {
        const long until = blocks_.load() + count;
        while (blocks_.load() < until)
            pump();
    }
    /// Runs `change` on the device's thread between two blocks, and returns once it has.
    void between_blocks(const std::function<void()>& change)
    {
        pending_.store(&change);
        while (pending_.load() != nullptr)
            pump();
    }
    probe::thread& thread() { return *self_.load(); }
    /// The stretch-ahead workers, tagged with the block as the device's thread is.
    void tag_workers(const std::vector<probe::thread*>& workers) { workers_.store(&workers); }
    float peak() const { return peak_.load(); }

    /// The main thread's loop runs what the engine hands to it.
    static void pump()
    {
        platform::main_loop::instance()->run_pending();
        std::this_thread::sleep_for(200us);
    }

private:
    void run_()
    {
        probe::thread& self = probe::thread::current();
        // The audio library's device threads are given their scheduling
        // when they are made, so the C library answers a thread's question
        // about its own priority from what it keeps; this thread was made
        // plainly, so it asks once before any block.
        sched_param param {};
        int policy = 0;
        (void)pthread_getschedparam(pthread_self(), &policy, &param);

        auto& engine = song_.engine;
        const int n = song_.layout.block;
        const int inputs = engine.device.getActiveInputChannels().countNumberOfSetBits();
        const int outputs = engine.device.getActiveOutputChannels().countNumberOfSetBits();
        engine.input.setSize(engine.input.getNumChannels(), n, true, true);
        engine.output.setSize(engine.output.getNumChannels(), n);
        std::vector<const float*> in;
        std::vector<float*> out;
        for (int c = 0; c < inputs; ++c)
            in.push_back(engine.input.getReadPointer(c));
        for (int c = 0; c < outputs; ++c)
            out.push_back(engine.output.getWritePointer(c));
        const auto period = std::chrono::duration<double>(n / song_.layout.rate);
        // A pause between blocks, as between device periods, for the workers to stretch ahead in.
        const auto rest = std::chrono::duration_cast<std::chrono::microseconds>(std::min<std::chrono::duration<double>>(period / 2, 1ms));
        self_.store(&self);
        while (running_.load())
        {
            if (const auto* change = pending_.load())
            {
                (*change)();
                pending_.store(nullptr);
            }
            const auto block = static_cast<std::uint64_t>(blocks_.load() + 1);
            self.tag(block);
            if (const auto* workers = workers_.load())
                for (probe::thread* worker : *workers)
                    worker->tag(block);
            {
                const probe::watching watch(self);
                engine.context.sequencer.audioDeviceIOCallbackWithContext(in.data(), inputs, out.data(), outputs, n, {});
            }
            peak_.store(std::max(peak_.load(), engine.output.getMagnitude(0, n)));
            blocks_.fetch_add(1);
            if (rest >= 20us)
                std::this_thread::sleep_for(rest);
        }
    }

    layout_song& song_;
    std::atomic<bool> running_ { true };
    std::atomic<long> blocks_ { 0 };
    std::atomic<probe::thread*> self_ { nullptr };
    std::atomic<const std::function<void()>*> pending_ { nullptr };
    std::atomic<const std::vector<probe::thread*>*> workers_ { nullptr };
    std::atomic<float> peak_ { 0.0f };
    std::thread thread_;
};

/// The memory of the objects whose locks the callback may take, with what they are.
struct allowed_locks
{
    struct place
    {
        const void* begin;
        std::size_t size;
        std::string what;
        bool timed;
    };
    std::vector<place> places;

    void add(const void* object, std::size_t size, std::string what, bool timed)
    {
        for (const auto& p : places)
            if (p.begin == object)
                return;
        places.push_back({ object, size, std::move(what), timed });
        if (timed)
            (void)probe::timed_locks::add(object, size);
    }

    /// Everything the callback of `s` may lock now.
    void collect(layout_song& s)
    {
        auto& context = s.engine.context;
        add(&context.sequencer.lock, sizeof context.sequencer.lock, "the sequencer's lock", false);
        add(&context.graph.getCallbackLock(), sizeof(juce::CriticalSection), "the graph's callback lock", false);
        collect(context.graph);
        Application::Document& song = *s.engine.song;
        add(&song.tracks, sizeof song.tracks, "the track list's lock", true);
        for (const auto& track : song.tracks.items())
            add(&track->regions, sizeof track->regions, "the region list's lock of " + track->name(), true);
    }

    /// The callback locks of the graph's processors, and of the graphs within.
    void collect(juce::AudioProcessorGraph& graph)
    {
        for (auto* node : graph.getNodes())
            if (auto* processor = node->getProcessor())
            {
                add(&processor->getCallbackLock(), sizeof(juce::CriticalSection),
                    "the callback lock of " + processor->getName().toStdString(), false);
                if (auto* inner = dynamic_cast<juce::AudioProcessorGraph*>(processor))
                    collect(*inner);
            }
    }

    const place* find(const void* mutex) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(mutex);
        for (const auto& p : places)
        {
            const auto begin = reinterpret_cast<std::uintptr_t>(p.begin);
            if (at >= begin && at < begin + p.size)
                return &p;
        }
        return nullptr;
    }
};

/// The places in the audio library's resampler that take its own lock,
/// found by watching one resampler play.
std::set<const void*> resamplerLockCallers()
{
    struct Silence final : juce::AudioSource
    {
        void prepareToPlay(int, double) override {}
        void releaseResources() override {}
        void getNextAudioBlock(const juce::AudioSourceChannelInfo& info) override { info.clearActiveBufferRegion(); }
    } silence;
    juce::ResamplingAudioSource resampler(&silence, false, 2);
    resampler.prepareToPlay(256, 48000.0);
    resampler.setResamplingRatio(0.9);
    juce::AudioBuffer<float> out(2, 256);
    auto& self = probe::thread::current();
    std::set<const void*> callers;
    const std::function<void()> calls[] = { [&] { resampler.flushBuffers(); },
                                            [&] { resampler.getNextAudioBlock(juce::AudioSourceChannelInfo(out)); } };
    for (const auto& call : calls)
    {
        (void)self.take();
        {
            const probe::watching watch(self);
            call();
        }
        for (const auto& use : self.take().lockUses)
            callers.insert(use.caller);
    }
    return callers;
}

/// What the main thread did, by the block the device had reached.
struct action_log
{
    std::vector<std::pair<long, std::string>> entries;

    std::string at(std::uint64_t block) const
    {
        std::string before = "before anything was done";
        for (const auto& [when, what] : entries)
            if (static_cast<std::uint64_t>(when) < block)
                before = std::to_string(block - static_cast<std::uint64_t>(when)) + " blocks after " + what;
        return "block " + std::to_string(block) + " (" + before + ")";
    }
};

std::string sighted(const char* what, std::uint64_t count, const probe::sighting& first, const action_log& log)
{
    std::ostringstream text;
    text << count << " " << what << ", the first in " << log.at(first.tag);
    if (first.syscall >= 0)
        text << ", system call " << first.syscall;
    text << ":\n" << probe::describe(first.stack);
    return text.str();
}

} // namespace

namespace vyr::test {
/// A layout is told by its name in test reports.
void PrintTo(const loop_layout& layout, std::ostream* out)
{
    *out << layout.name;
}
} // namespace vyr::test

namespace {

class RealtimeLayouts : public testing::TestWithParam<loop_layout>
{
};

TEST_P(RealtimeLayouts, nothing_on_the_audio_thread_allocates_frees_calls_the_system_or_locks)
{
    const loop_layout& layout = GetParam();
#if defined(__SANITIZE_THREAD__)
    if (!layout.changes.empty() && layout.changes.front().betweenBlocks)
        GTEST_SKIP() << "a writer over a playing take races with the stretching ahead, as any such writer would";
#endif
    layout_song s(layout);
    allowed_locks allowed;
    allowed.collect(s);
    action_log log;

    watched_device device(s);
    // Stopped blocks first: the players get ready to start.
    device.wait_blocks(16);
    const auto workers = probe::thread::named("vyr:ahead");
    for (probe::thread* worker : workers)
    {
        (void)worker->take();
        worker->watch(true);
    }
    device.tag_workers(workers);
    (void)device.thread().take();

    log.entries.emplace_back(device.blocks(), layout.record ? "recording started" : "playing started");
    s.play();
    for (const auto& change : layout.changes)
    {
        while (s.played_beats() < change.afterBeats)
            watched_device::pump();
        log.entries.emplace_back(device.blocks(), change.what);
        if (change.betweenBlocks)
            device.between_blocks([&] { change.make(s); });
        else
            change.make(s);
        allowed.collect(s);
    }
    while (s.played_beats() < layout.beats)
        watched_device::pump();
    allowed.collect(s);
    device.stop();
    for (probe::thread* worker : workers)
        worker->watch(false);

    const probe::tally audio = device.thread().take();
    std::int64_t longestWait = 0, longestHold = 0;
    std::uint64_t madeWhileHeld = 0;
    std::string whereWhileHeld;
    for (const auto& p : allowed.places)
        if (p.timed)
        {
            const auto times = probe::timed_locks::of(p.begin);
            longestWait = std::max(longestWait, times.longestWatchedWaitNs);
            longestHold = std::max(longestHold, times.longestHoldNs);
            madeWhileHeld += times.allocationsWhileHeld + times.freesWhileHeld;
            if (times.firstWhileHeld && whereWhileHeld.empty())
                whereWhileHeld = "holding " + p.what + ":\n" + probe::describe(times.firstWhileHeld.stack);
        }
    probe::timed_locks::clear();
    // The main thread holds these locks only to look and to swap: the callback waits for them.
    EXPECT_EQ(madeWhileHeld, 0u) << "allocations and frees under a lock the callback takes, the first "
                                 << whereWhileHeld;
    std::cout << "[ layout   ] " << layout.name << ": " << device.blocks() << " blocks of " << layout.block
              << " frames; the callback waited at most " << longestWait / 1000 << " us on the track and region lists, "
              << "which the main thread held at most " << longestHold / 1000 << " us; " << audio.tryLocks
              << " try-locks\n";

    EXPECT_GT(device.peak(), layout.record ? 0.0f : 0.01f) << "the song must sound";
    if (layout.record)
        for (const auto& loop : s.recordLoops)
            EXPECT_GE(loop->takes().size(), 2u) << "a take per pass of the song loop";

    const bool syscallsCounted = device.thread().countsSyscalls();
    EXPECT_EQ(audio.allocations, 0u) << sighted("allocations", audio.allocations, audio.firstAllocation, log);
    EXPECT_EQ(audio.frees, 0u) << sighted("frees", audio.frees, audio.firstFree, log);
#if defined(__SANITIZE_THREAD__)
    // This sanitizer's runtime reads files through the C library on the threads it
    // watches (after a song switch, thousands of calls no frame of ours makes):
    // the other builds count the system calls.
    std::cout << "[ layout   ] " << audio.syscalls << " system calls, the sanitizer's own among them\n";
#else
    EXPECT_EQ(audio.syscalls, 0u) << sighted("system calls", audio.syscalls, audio.firstSyscall, log);
#endif
    // One report for the locks it must not take, each place it locks them from told once.
    std::uint64_t forbidden = 0;
    std::set<std::string> places;
    std::string where;
    static const auto resampler = resamplerLockCallers();
    for (const auto& use : audio.lockUses)
    {
        if (allowed.find(use.mutex) != nullptr || resampler.count(use.caller) != 0)
            continue;
        forbidden += use.locks;
        const std::string stack = probe::describe(use.stack);
        if (places.insert(stack).second)
            where += std::to_string(use.locks) + " locks of one mutex, the first in " + log.at(use.tag) + ":\n" + stack;
    }
    EXPECT_EQ(forbidden, 0u) << "locks of mutexes the callback must not take:\n" << where;
    for (probe::thread* worker : workers)
    {
        const probe::tally work = worker->take();
        EXPECT_EQ(work.allocations, 0u) << "a stretch-ahead worker: "
                                        << sighted("allocations", work.allocations, work.firstAllocation, log);
        EXPECT_EQ(work.frees, 0u) << "a stretch-ahead worker: " << sighted("frees", work.frees, work.firstFree, log);
        EXPECT_EQ(work.locks, 0u) << "a stretch-ahead worker took a lock";
        std::cout << "[ layout   ] a stretch-ahead worker made " << work.syscalls << " system calls\n";
    }
    if (!syscallsCounted)
        std::cout << "[ layout   ] this kernel does not hand system calls to the program: none were counted\n";
}

INSTANTIATE_TEST_SUITE_P(Layouts, RealtimeLayouts, testing::ValuesIn(vyr::test::loop_layouts()),
                         [](const testing::TestParamInfo<loop_layout>& info) { return info.param.name; });

} // namespace
