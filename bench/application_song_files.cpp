// Saving and loading a song of 100 tracks (4 loops each with their takes'
// media on disk, two built-in inserts on every instrument track, a cable from
// every track to the master) beside the audio library's XML alone doing the
// same element tree and file; and the device callback's worst block while
// the song autosaves, beside the same stretch without an autosave.
#include "application/application.h"
#include "application/document.h"
#include "application/song_package.h"
#include "audio/channel.h"
#include "audio/graph_changes.h"
#include "audio/insert.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "model/thumbnail_processor.h"
#include "tests/support/bench_main.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

namespace fs = boost::filesystem;

constexpr int trackCount = 100;
constexpr int loopsPerTrack = 4;

/// The song, saved once into its package, on an engine without a device.
struct big_song
{
    big_song()
    {
        song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Big", &app(),
                                                       engine.context, engine.patchbay);
        song->attached = true;
        const Audio::GraphChanges changes(engine.context.graph);
        for (int t = 0; t < trackCount; ++t)
        {
            const bool instrument = t % 2 == 1;
            auto& track = song->create_track(instrument ? Audio::Track::instrument : Audio::Track::audio);
            track.setName((instrument ? "Keys " : "Voice ") + std::to_string(t));
            if (instrument)
                for (const int builtIn : { -1, -2 })
                {
                    auto* channel = track.channel();
                    const int position = static_cast<int>(channel->inserts.size());
                    if (channel->can_emplace_insert(position, builtIn, false))
                        channel->emplace_insert(position, std::make_unique<Audio::Insert>(channel, builtIn, engine.context));
                }
            for (int l = 0; l < loopsPerTrack; ++l)
            {
                auto loop = std::dynamic_pointer_cast<Score::Loop>(Score::Region::make_region(
                    &track.regions, { 4.0 * l, 4.0 * l + 4 }, Score::Region::RecordLoop, "", 0, true, false, true, 0));
                Score::RegionSequence::Locker(track.regions).push_back(loop);
                loop->setName("Loop " + std::to_string(l));
                if (instrument)
                    loop->performance(midiTake());
                else
                    loop->performance(audioTake());
            }
            song->mixer->connect(track.channel()->audioOutputs.at(0), engine.patchbay.master(), {}, {});
        }
        folder = vyr::test::fresh_folder("bench-songs") / "Big.vyr";
        song->saveAs("Big", folder);
        project = Application::song_package::project_file(folder);
    }

    static Application::Application& app() { return Application::Application::get(); }

    std::shared_ptr<Audio::Clip> audioTake()
    {
        constexpr int frames = 4410;
        auto clip = std::make_shared<Audio::Clip>(song->clipRegistry, 1);
        clip->sample_rate = 44100;
        std::vector<float> left(frames), right(frames);
        for (int i = 0; i < frames; ++i)
            left[std::size_t(i)] = 0.5f * std::sin(0.01f * float(i)), right[std::size_t(i)] = -left[std::size_t(i)];
        clip->buffer->append(left.data(), right.data(), frames);
        clip->minMaxThumbnail.init(frames, true);
        clip->rmsThumbnail.init(frames, false);
        Audio::build_thumbnails(*clip->buffer, clip->minMaxThumbnail, clip->rmsThumbnail);
        return clip;
    }

    std::shared_ptr<Midi::Clip> midiTake()
    {
        auto clip = std::make_shared<Midi::Clip>(song->clipRegistry, 1);
        clip->edit_events([](Midi::EventSequence& events) {
            for (int i = 0; i < 16; ++i)
            {
                events.insert({ 0.25 * i, Midi::Message::inline_message(0x90, 60 + i, 100) });
                events.insert({ 0.25 * i + 0.2, Midi::Message::inline_message(0x80, 60 + i, 0) });
            }
        });
        return clip;
    }

    vyr::test::offline_engine_root engine;
    std::unique_ptr<Application::Document> song;
    fs::path folder;
    fs::path project;
};

std::unique_ptr<big_song> shared;

big_song& theSong()
{
    if (shared == nullptr)
        shared = std::make_unique<big_song>();
    return *shared;
}

void SaveSong(benchmark::State& state)
{
    auto& s = theSong();
    for (auto _ : state)
        s.song->save();
    state.counters["bytes"] = static_cast<double>(fs::file_size(s.project));
}
BENCHMARK(SaveSong)->Unit(benchmark::kMillisecond);

/// The same element tree built and written by the audio library alone.
void SaveSameTreeWithLibraryXml(benchmark::State& state)
{
    auto& s = theSong();
    const auto parsed = juce::parseXML(juce::File(s.project.string()));
    const juce::File target((s.folder.parent_path() / "library.xml").string());
    for (auto _ : state)
    {
        const juce::XmlElement built(*parsed); // every element and attribute made anew
        juce::XmlElement::TextFormat format;
        format.dtd = {};
        benchmark::DoNotOptimize(built.writeTo(target, format));
    }
}
BENCHMARK(SaveSameTreeWithLibraryXml)->Unit(benchmark::kMillisecond);

void LoadSong(benchmark::State& state)
{
    auto& s = theSong();
    // The song that is open goes first, as opening another one does.
    s.song.reset();
    for (auto _ : state)
    {
        auto read = std::make_unique<Application::Document>(s.app(), s.engine.context, s.engine.patchbay, s.folder);
        benchmark::DoNotOptimize(read.get());
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    s.song = std::make_unique<Application::Document>(s.app(), s.engine.context, s.engine.patchbay, s.folder);
    s.song->attached = true;
}
BENCHMARK(LoadSong)->Unit(benchmark::kMillisecond);

void ParseSameFileWithLibraryXml(benchmark::State& state)
{
    auto& s = theSong();
    const juce::File file(s.project.string());
    for (auto _ : state)
    {
        auto parsed = juce::XmlDocument::parse(file);
        benchmark::DoNotOptimize(parsed.get());
    }
}
BENCHMARK(ParseSameFileWithLibraryXml)->Unit(benchmark::kMillisecond);

/// The device callback runs on a thread of its own as the device's would,
/// block after block; the worst block of a stretch with an autosave running
/// on the main thread beside one without. Range 1: with the autosave.
void WorstBlockDuringAutosave(benchmark::State& state)
{
    auto& s = theSong();
    const bool autosaving = state.range(0) == 1;
    double worstOfAll = 0.0;
    s.song->endBeats = 1.0e9;
    (void)s.song->transport->postCommand(Audio::TransportCommand::Play);
    for (auto _ : state)
    {
        std::atomic<bool> running { true };
        std::atomic<double> worst { 0.0 };
        std::thread device([&] {
            while (running.load())
            {
                const auto start = std::chrono::steady_clock::now();
                s.engine.block(512);
                const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                if (took > worst.load())
                    worst.store(took);
            }
        });
        if (autosaving)
            s.song->autosave();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        running.store(false);
        device.join();
        state.SetIterationTime(worst.load() / 1.0e6);
        worstOfAll = std::max(worstOfAll, worst.load());
    }
    state.counters["worst block of all, us"] = worstOfAll;
    (void)s.song->transport->postCommand(Audio::TransportCommand::Stop);
}
BENCHMARK(WorstBlockDuringAutosave)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    vyr::test::scoped_environment environment;
    platform::main_loop loop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The song and its engine go while the main loop and the sandbox still exist.
    shared.reset();
    Application::Application::destroy();
    return 0;
}
