// Audio tracks playing loops through the device callback at 48 kHz and 256
// frames, as real-time load (callback time over block duration), each beside
// the bare work it stands on, timed in the same run: 64 tracks whose loops
// need stretching against 64 bare stretchers fed the same audio, and 64
// tracks whose loops need nothing against copying the same samples. And the
// real-time check's song layouts, played in real time, each block timed: the
// worst block against the median one and against the block's duration, the
// worst wrap of the song loop against the median, and the processor time of
// the callback's thread and of the stretch-ahead workers over the duration.
// And the soak's song, in real time, with its tempo changed next to a wrap
// and along the soak's route (120, lowered to 100, raised to 120): per wrap,
// the worst block and the starts whose stretcher start-up ran in it.
#include "audio/audio_track_processor.h"
#include "base/main_loop.h"
#include "tests/support/audio_track_song.h"
#include "tests/support/environment.h"
#include "tests/support/loop_layouts.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int tracks = 64;
constexpr double blockSeconds = block / rate;

using Clock = std::chrono::steady_clock;

/// Audio tracks (64 unless told), each with a four-beat record loop at its
/// take tempo and a play loop repeating it (from beat 4 on, unless told),
/// the transport playing at 120 bpm inside it. Track t's take tempo is tempoOf(t).
struct LoopingSong
{
    explicit LoopingSong(double takeTempo) : LoopingSong(tracks, [takeTempo](int) { return takeTempo; }) {}

    LoopingSong(int trackCount, const std::function<double(int)>& tempoOf, qv::interval<double> playLoop = { 4.0, 1.0e8 })
    {
        s.song->endBeats = 1.0e9;
        const int pad = Audio::Clip::recordedPad;
        for (int t = 0; t < trackCount; ++t)
        {
            const double takeTempo = tempoOf(t);
            const int body = static_cast<int>(4.0 * 60.0 / takeTempo * rate);
            std::mt19937 random(7);
            std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
            samples.resize(static_cast<std::size_t>(body + 2 * pad));
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = 0.3f * std::sin(0.05f * static_cast<float>(i)) + noise(random);
            const bool stretch = takeTempo != 120.0;
            auto& track = t == 0 ? s.track : s.song->create_track(Audio::Track::audio);
            if (t > 0)
                s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
            auto record = Score::Region::make_region(&track.regions, { 0.0, 4.0 }, Score::Region::RecordLoop, {}, 0.0,
                                                     true, false, stretch, 0);
            record->setName("Groove");
            auto play = Score::Region::make_region(&track.regions, playLoop, Score::Region::PlayLoop, "Groove",
                                                   0.0, true, false, stretch, 0);
            {
                Score::RegionSequence::Locker locker(track.regions);
                locker.push_back(record);
                locker.push_back(play);
            }
            track.processor()->prepareForRegions();
            static_cast<Score::Loop&>(*record).performance(
                s.take(rate, takeTempo, pad, static_cast<int>(samples.size()), [&](int i) { return samples[static_cast<std::size_t>(i)]; }));
        }
        s.transport().position = s.sample(8.0);
        s.post(Audio::TransportCommand::Play);
        s.blocks(8);
    }

    double blockTime()
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(s.block(block).getReadPointer(0));
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    vyr::test::audio_track_song s { rate, block };
    std::vector<float> samples;
};

/// Times the song's block and the bare work block by block, in turn, and
/// reports the load and the ratio of the two.
template <class Bare>
void compare(benchmark::State& state, LoopingSong& song, Bare&& bareBlock, const char* ratioName)
{
    double engine = 0.0, bare = 0.0;
    for (auto _ : state)
    {
        engine += song.blockTime();
        bare += bareBlock();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["load"] = engine / (iterations * blockSeconds);
    state.counters[ratioName] = engine / bare;
}

/// 64 tracks whose loops are stretched from 100 to 120 bpm, against 64 bare
/// stretchers with the same options and ratio, fed the same audio in the same chunks.
void StretchedLoops64(benchmark::State& state)
{
    LoopingSong song(100.0);
    std::vector<std::unique_ptr<RubberBand::RubberBandStretcher>> stretchers;
    for (int t = 0; t < tracks; ++t)
    {
        stretchers.push_back(std::make_unique<RubberBand::RubberBandStretcher>(
            44100, 2, RubberBand::RubberBandStretcher::OptionProcessRealTime, 100.0 / 120.0, 1.0));
        stretchers.back()->setMaxProcessSize(Audio::RubberbandLoopPlayer::chunkFrames);
    }
    juce::AudioBuffer<float> out(2, block);
    std::size_t read = 0;
    const auto bareBlock = [&] {
        const auto start = Clock::now();
        for (auto& stretcher : stretchers)
        {
            int got = 0;
            std::size_t at = read;
            while (got < block)
            {
                if (const int available = stretcher->available(); available > 0)
                {
                    float* channels[2] = { out.getWritePointer(0, got), out.getWritePointer(1, got) };
                    const int k = std::min(block - got, available);
                    stretcher->retrieve(channels, static_cast<std::size_t>(k));
                    got += k;
                    continue;
                }
                if (at + 64 > song.samples.size())
                    at = 0;
                const float* channels[2] = { song.samples.data() + at, song.samples.data() + at };
                stretcher->process(channels, 64, false);
                at += 64;
            }
            benchmark::DoNotOptimize(out.getReadPointer(0));
            read = at;
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (int i = 0; i < 4; ++i)
        bareBlock();
    compare(state, song, bareBlock, "vs bare stretcher");
}
BENCHMARK(StretchedLoops64)->Unit(benchmark::kMillisecond);

/// The soak's song: 32 tracks whose loops are stretched, each from its own
/// tempo (90 to 153 bpm in steps of two, never 120) to the song's 120 bpm.
/// Reports the mean load and the worst block's.
void StretchedSoakSong32(benchmark::State& state)
{
    LoopingSong song(32, [](int t) {
        const double tempo = 90.0 + 2.0 * t;
        return tempo == 120.0 ? 121.0 : tempo;
    });
    double total = 0.0, worst = 0.0;
    for (auto _ : state)
    {
        const double took = song.blockTime();
        total += took;
        worst = std::max(worst, took);
    }
    state.counters["load"] = total / (static_cast<double>(state.iterations()) * blockSeconds);
    state.counters["worst block load"] = worst / blockSeconds;
}
BENCHMARK(StretchedSoakSong32)->Unit(benchmark::kMicrosecond);

/// The soak's song under a song loop of two cycles of the takes: the mean
/// load, the worst block's (a wrap block, where every stretcher would start
/// afresh) and the worst of the blocks that do not wrap. The play loops span
/// the song loop (argument 0) or just fill it, as in the soak (1).
void SoakSongLoopWraps32(benchmark::State& state)
{
    const bool fills = state.range(0) != 0;
    LoopingSong song(32, [](int t) {
        const double tempo = 90.0 + 2.0 * t;
        return tempo == 120.0 ? 121.0 : tempo;
    }, fills ? qv::interval<double> { 8.0, 16.0 } : qv::interval<double> { 4.0, 1.0e8 });
    auto& transport = song.s.transport();
    transport.cycleStart = 8.0;
    transport.cycleEnd = 16.0;
    transport.cycleEnabled = true;
    double total = 0.0, wrapWorst = 0.0, otherWorst = 0.0;
    std::int64_t wraps = 0;
    for (auto _ : state)
    {
        const auto before = transport.position.load();
        const double took = song.blockTime();
        total += took;
        const bool wrapped = transport.position.load() < before;
        wraps += wrapped ? 1 : 0;
        (wrapped ? wrapWorst : otherWorst) = std::max(wrapped ? wrapWorst : otherWorst, took);
    }
    state.counters["load"] = total / (static_cast<double>(state.iterations()) * blockSeconds);
    state.counters["worst wrap block load"] = wrapWorst / blockSeconds;
    state.counters["worst other block load"] = otherWorst / blockSeconds;
    state.counters["wraps"] = static_cast<double>(wraps);
}
BENCHMARK(SoakSongLoopWraps32)->Unit(benchmark::kMicrosecond)->Iterations(4000)->Arg(0)->Arg(1);

/// The soak's song as it is laid out: 32 tracks whose four-beat takes (90 to
/// 153 bpm, never 120) are stretched to the song's tempo, on even tracks by
/// one record loop over the whole song, on odd ones by a record loop over
/// the first four beats and a play loop after it repeating that take, under
/// a song loop over the song's 16 beats.
struct SoakLayoutSong
{
    SoakLayoutSong()
    {
        s.song->endBeats = 1.0e9;
        const int pad = Audio::Clip::recordedPad;
        for (int t = 0; t < 32; ++t)
        {
            const double tempo = 90.0 + 2.0 * t == 120.0 ? 121.0 : 90.0 + 2.0 * t;
            auto& track = t == 0 ? s.track : s.song->create_track(Audio::Track::audio);
            if (t > 0)
                s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
            const bool split = t % 2 == 1;
            auto record = Score::Region::make_region(&track.regions, { 0.0, split ? 4.0 : 16.0 },
                                                     Score::Region::RecordLoop, {}, 0.0, true, false, true, 0);
            record->setName("Groove");
            {
                Score::RegionSequence::Locker locker(track.regions);
                locker.push_back(record);
                if (split)
                    locker.push_back(Score::Region::make_region(&track.regions, { 4.0, 16.0 }, Score::Region::PlayLoop,
                                                                "Groove", 0.0, true, false, true, 0));
            }
            track.processor()->prepareForRegions();
            const int frames = static_cast<int>(4.0 * 60.0 / tempo * rate) + 2 * pad;
            std::mt19937 random(7);
            std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
            static_cast<Score::Loop&>(*record).performance(s.take(rate, tempo, pad, frames, [&](int i) {
                return 0.3f * std::sin(0.05f * static_cast<float>(i)) + noise(random);
            }));
            processors.push_back(static_cast<Audio::AudioTrackProcessor*>(track.processor()));
        }
        auto& transport = s.transport();
        transport.cycleStart = 0.0;
        transport.cycleEnd = 16.0;
        transport.cycleEnabled = true;
    }

    std::uint32_t unready() const
    {
        std::uint32_t sum = 0;
        for (auto* processor : processors)
            sum += processor->unreadyStarts.load();
        return sum;
    }

    vyr::test::audio_track_song s { rate, block };
    std::vector<Audio::AudioTrackProcessor*> processors;
};

/// The soak's song played in real time from beat `from` (after standing
/// there for 40 blocks) for `blocks` blocks, each block timed; `before(b)`
/// runs before block b. Returns each block's time and whether it wrapped.
struct TimedBlock
{
    double seconds;
    bool wrapped;
    std::uint32_t unready;
};

std::vector<TimedBlock> playSoakLayout(SoakLayoutSong& song, double bpm, double from, int blocks,
                                       const std::function<void(int)>& before)
{
    auto& transport = song.s.transport();
    transport.bpm = bpm;
    transport.position = std::llround(from * 60.0 / bpm * rate);
    song.s.blocks(40);
    platform::main_loop::instance()->run_pending();
    song.s.post(Audio::TransportCommand::Play);
    std::vector<TimedBlock> timed;
    const auto period = std::chrono::duration<double>(blockSeconds);
    auto due = Clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        before(b);
        std::this_thread::sleep_until(due);
        const auto moves = transport.positionChangeCount.load();
        const auto unready = song.unready();
        const auto start = Clock::now();
        benchmark::DoNotOptimize(song.s.block(block).getReadPointer(0));
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        timed.push_back({ took, transport.positionChangeCount.load() != moves, song.unready() - unready });
        due += std::chrono::duration_cast<Clock::duration>(period);
        if (b % 16 == 0)
            platform::main_loop::instance()->run_pending();
    }
    return timed;
}

/// The soak's song with the tempo changed `argument` blocks before the
/// block that would wrap the song loop at 120 bpm (0: in it; -1: in the one
/// after it), to 110 (lowered) or 130 bpm (raised, the second argument 1):
/// the worst block from the change (or two blocks before the wrap) to two
/// blocks after the wrap, against the budget, and the starts that were not ready.
void SoakTempoChangeAtTheWrap(benchmark::State& state)
{
    const int before = static_cast<int>(state.range(0));
    const double to = state.range(1) != 0 ? 130.0 : 110.0;
    for (auto _ : state)
    {
        SoakLayoutSong song;
        // From beat 14, the wrap at 120 bpm falls in block 188 (the one
        // that plays starts on block 1, after the block that drains the Play).
        const int wrapAt120 = 188;
        const auto timed = playSoakLayout(song, 120.0, 14.0, wrapAt120 + 12, [&](int b) {
            if (b == wrapAt120 - before)
                (void)song.s.transport().postCommand(Audio::TransportCommand::SetTempo, to);
        });
        double worst = 0.0, total = 0.0;
        std::uint32_t unready = 0;
        std::size_t wrap = timed.size();
        for (std::size_t b = 0; b < timed.size(); ++b)
        {
            total += timed[b].seconds;
            if (timed[b].wrapped && wrap == timed.size())
                wrap = b;
        }
        for (std::size_t b = static_cast<std::size_t>(std::min(wrapAt120 - before, wrapAt120 - 2));
             b < std::min(timed.size(), wrap + 3); ++b)
        {
            worst = std::max(worst, timed[b].seconds);
            unready += timed[b].unready;
        }
        state.SetIterationTime(total);
        state.counters["worst near wrap/budget"] = worst / blockSeconds;
        state.counters["unready starts"] = unready;
        state.counters["wrap block"] = static_cast<double>(wrap);
    }
}
BENCHMARK(SoakTempoChangeAtTheWrap)
    ->ArgsProduct({ { -1, 0, 1, 2, 5, 40 }, { 0, 1 } })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The soak's song as the soak plays it, in real time: two passes at 120
/// bpm, the tempo lowered to 110 and 28 blocks later to 100 (as holding the
/// key does), two passes, raised the same way to 120, two passes. Per wrap:
/// the worst block of the wrap and the two after it, against the budget;
/// the worst block elsewhere; and the starts that were not ready.
void SoakTempoRoute(benchmark::State& state)
{
    for (auto _ : state)
    {
        SoakLayoutSong song;
        const int pass120 = 1500, pass100 = 1800;
        const int down = 2 * pass120 + 333, up = down + 2 * pass100 + 77;
        const int blocks = up + 2 * pass120 + 100;
        const auto timed = playSoakLayout(song, 120.0, 0.0, blocks, [&](int b) {
            auto& transport = song.s.transport();
            if (b == down || b == up)
                (void)transport.postCommand(Audio::TransportCommand::SetTempo, 110.0);
            if (b == down + 28)
                (void)transport.postCommand(Audio::TransportCommand::SetTempo, 100.0);
            if (b == up + 28)
                (void)transport.postCommand(Audio::TransportCommand::SetTempo, 120.0);
        });
        double total = 0.0, other = 0.0, worstWrap = 0.0;
        std::uint32_t unready = 0;
        int wraps = 0;
        for (std::size_t b = 0; b < timed.size(); ++b)
        {
            total += timed[b].seconds;
            if (b > 0)
                unready += timed[b].unready; // the first block starts playing
            if (!timed[b].wrapped)
                continue;
            double worst = 0.0;
            std::uint32_t cold = 0;
            for (std::size_t w = b; w < std::min(timed.size(), b + 3); ++w)
            {
                worst = std::max(worst, timed[w].seconds);
                cold += timed[w].unready;
            }
            worstWrap = std::max(worstWrap, worst);
            state.counters["wrap " + std::to_string(++wraps) + " worst/budget"] = worst / blockSeconds;
            state.counters["wrap " + std::to_string(wraps) + " unready"] = cold;
        }
        for (std::size_t b = 1; b < timed.size(); ++b)
        {
            bool nearWrap = false;
            for (std::size_t w = b >= 2 ? b - 2 : 0; w <= b; ++w)
                nearWrap = nearWrap || timed[w].wrapped;
            if (!nearWrap)
                other = std::max(other, timed[b].seconds);
        }
        state.SetIterationTime(total);
        state.counters["worst wrap/budget"] = worstWrap / blockSeconds;
        state.counters["worst other/budget"] = other / blockSeconds;
        state.counters["unready starts"] = unready;
    }
}
BENCHMARK(SoakTempoRoute)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// 64 tracks whose loops need no stretching or conversion, against copying
/// the same samples with the vector routines.
void PlainLoops64(benchmark::State& state)
{
    LoopingSong song(120.0);
    juce::AudioBuffer<float> out(2, block);
    std::size_t read = 0;
    const auto bareBlock = [&] {
        const auto start = Clock::now();
        for (int t = 0; t < tracks; ++t)
        {
            if (read + block > song.samples.size())
                read = 0;
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::copy(out.getWritePointer(c), song.samples.data() + read, block);
            benchmark::DoNotOptimize(out.getReadPointer(0));
        }
        read += block;
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    compare(state, song, bareBlock, "vs copying");
}
BENCHMARK(PlainLoops64)->Unit(benchmark::kMicrosecond);

/// Processor seconds the stretch-ahead workers have used so far.
double workerSeconds()
{
    double seconds = 0.0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
        while (const dirent* entry = readdir(tasks))
        {
            const std::string folder = std::string("/proc/self/task/") + entry->d_name;
            std::string name;
            std::ifstream(folder + "/comm") >> name;
            if (name != "vyr:ahead")
                continue;
            std::ifstream stat(folder + "/stat");
            std::string field;
            // Past the name in parentheses: utime and stime are fields 14 and 15.
            std::getline(stat, field, ')');
            long long user = 0, system = 0;
            for (int i = 3; i <= 15 && stat >> field; ++i)
            {
                if (i == 14)
                    user = std::stoll(field);
                if (i == 15)
                    system = std::stoll(field);
            }
            seconds += static_cast<double>(user + system) / tick;
        }
        closedir(tasks);
    }
    return seconds;
}

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

/// One of the real-time check's layouts, played once in real time: each block
/// starts at its time, as a device would ask for it, and its changes are made
/// between blocks.
void Layout(benchmark::State& state, const vyr::test::loop_layout& layout)
{
    for (auto _ : state)
    {
        vyr::test::layout_song s(layout);
        const int n = layout.block;
        const auto period = std::chrono::duration<double>(n / layout.rate);
        const auto pump = [] { platform::main_loop::instance()->run_pending(); };
        for (int b = 0; b < 16; ++b)
            s.engine.block(n);
        pump();
        s.play();
        std::size_t next = 0;
        std::vector<double> blocks, wraps;
        const double cpuBefore = threadSeconds(), workersBefore = workerSeconds();
        auto due = Clock::now();
        double total = 0.0;
        while (s.played_beats() < layout.beats)
        {
            while (next < layout.changes.size() && s.played_beats() >= layout.changes[next].afterBeats)
                layout.changes[next++].make(s);
            std::this_thread::sleep_until(due);
            const auto before = s.transport().position.load();
            const auto start = Clock::now();
            benchmark::DoNotOptimize(s.engine.block(n).getReadPointer(0));
            const double took = std::chrono::duration<double>(Clock::now() - start).count();
            total += took;
            blocks.push_back(took);
            if (s.transport().position.load() < before)
                wraps.push_back(took);
            due += std::chrono::duration_cast<Clock::duration>(period);
            if (blocks.size() % 16 == 0)
                pump();
        }
        state.SetIterationTime(total);
        const double budget = period.count();
        const double middle = median(blocks);
        const double worst = *std::max_element(blocks.begin(), blocks.end());
        const double played = static_cast<double>(blocks.size()) * budget;
        state.counters["blocks"] = static_cast<double>(blocks.size());
        state.counters["median us"] = middle * 1e6;
        state.counters["worst us"] = worst * 1e6;
        state.counters["worst/median"] = worst / middle;
        state.counters["worst/budget"] = worst / budget;
        if (!wraps.empty())
            state.counters["worst wrap/median"] = *std::max_element(wraps.begin(), wraps.end()) / middle;
        state.counters["callback cpu"] = (threadSeconds() - cpuBefore) / played;
        state.counters["workers cpu"] = (workerSeconds() - workersBefore) / played;
        // Starts whose stretcher start-up ran in the block that played them: where a worst block comes from.
        // Spares set again for a start that moved: their start-up crowds the blocks left before it.
        std::uint32_t unready = 0, resets = 0;
        for (auto* track : s.tracks)
            if (auto* processor = dynamic_cast<Audio::AudioTrackProcessor*>(track->processor()))
            {
                unready += processor->unreadyStarts.load();
                resets += processor->spareResets.load();
            }
        state.counters["unready starts"] = unready;
        state.counters["spare resets"] = resets;
    }
}

} // namespace

int main(int argc, char** argv)
{
    vyr::test::scoped_environment environment;
    platform::main_loop loop;
    benchmark::Initialize(&argc, argv);
    for (const auto& layout : vyr::test::loop_layouts())
        benchmark::RegisterBenchmark(("Layout/" + layout.name).c_str(), Layout, layout)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
