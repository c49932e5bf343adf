// Memory while a song of stretched loops plays on under the song loop, its
// tempo lowered and raised again: what the players touch for the first time
// in the first wraps at each tempo (their stretchers' buffers, built ahead
// but not yet written) becomes resident once; after that, wrap after wrap,
// neither the live heap nor the resident memory grows.
#include "base/main_loop.h"
#include "tests/support/loop_layouts.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using vyr::test::layout_song;
using vyr::test::loop_layout;

/// Resident anonymous memory of the process, in KiB.
long residentAnonymousKiB()
{
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string key;
    long kib = 0;
    while (rollup >> key)
    {
        if (key == "Anonymous:")
        {
            rollup >> kib;
            return kib;
        }
        rollup.ignore(1 << 12, '\n');
    }
    return -1;
}

/// Bytes the heap hands out now: small blocks and mapped large ones.
long liveHeapBytes()
{
    const auto info = mallinfo2();
    return static_cast<long>(info.uordblks + info.hblkhd);
}

struct sample
{
    int wrap;
    double bpm;
    long anonKiB;
    long heapBytes;
};

/// Plays `song` until its song loop has wrapped `wraps` times, the tempo
/// set from `tempoAt(wrap)` at each wrap; one sample after each wrap.
std::vector<sample> playWraps(layout_song& song, int wraps, double (*tempoAt)(int))
{
    std::vector<sample> samples;
    auto& transport = song.transport();
    song.play();
    int wrap = 0;
    for (int b = 0; wrap < wraps; ++b)
    {
        const auto before = transport.position.load();
        song.engine.block(song.layout.block);
        if (b % 16 == 0)
            platform::main_loop::instance()->run_pending();
        if (transport.position.load() >= before)
            continue;
        ++wrap;
        const double bpm = tempoAt(wrap);
        song.set_tempo(bpm);
        platform::main_loop::instance()->run_pending();
        samples.push_back({ wrap, bpm, residentAnonymousKiB(), liveHeapBytes() });
    }
    return samples;
}

TEST(LoopMemory, stays_flat_wrap_after_wrap_once_each_tempo_has_played)
{
    // Tracks of a record loop and a play loop after it, the song loop over
    // both, as in the soak: at each wrap one loop ends and the next begins.
    loop_layout layout;
    layout.name = "end_to_end_under_the_whole_song_loop";
    layout.tracks = 8;
    layout.takeTempo = [](int t) { return 90.0 + 8.0 * t + 1.0; };
    layout.cycle = qv::interval<double> { 0.0, 12.0 };
    layout.playLoop = { 4.0, 12.0 };
    layout.start = 0.0;
    layout.monoTakes = true;
    layout_song song(layout);
    for (int b = 0; b < 16; ++b)
        song.engine.block(layout.block);
    platform::main_loop::instance()->run_pending();

    // Each tempo's first wraps write the players' buffers further than
    // before (six wraps at most; eight to spare), then it all has been written
    // and the figures stay: so the song plays eight wraps at each of its
    // two tempos, and on from there at each in turn.
    constexpr int warmUp = 8;
    const auto samples = playWraps(song, 4 * warmUp, [](int wrap) {
        return wrap <= warmUp || (wrap > 2 * warmUp && wrap <= 3 * warmUp) ? 120.0 : 100.0;
    });
    std::ostringstream figures;
    for (const auto& s : samples)
        figures << "wrap " << s.wrap << " at " << s.bpm << " bpm: anonymous " << s.anonKiB << " KiB, heap "
                << s.heapBytes / 1024 << " KiB\n";
    const auto& warm = samples[2 * warmUp - 1];
    const auto& last = samples.back();
    ASSERT_GT(warm.anonKiB, 0) << "no resident figures from /proc/self/smaps_rollup";
    EXPECT_LT(last.heapBytes - warm.heapBytes, 256 * 1024) << figures.str();
    EXPECT_LT(last.anonKiB - warm.anonKiB, 1024) << figures.str();
    std::cout << figures.str();
}

} // namespace
