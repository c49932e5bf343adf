// Saving and loading a song of 100 tracks (4 loops each with their takes'
// media on disk, two built-in inserts on every instrument track, a cable from
// every track to the master) beside the audio library's XML alone doing the
// same element tree and file; and the device callback's worst block while
// the song autosaves, beside the same stretch without an autosave.
#include "application/application.h"
#include "application/document.h"
#include "application/song_package.h"
#include "audio/graph_changes.h"
#include "audio/plain_processor.h"
#include "model/atomic_file.h"
#include "tests/support/bench_main.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "tests/support/song_content.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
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
        {
            const Audio::GraphChanges changes(engine.context.graph);
            vyr::test::fill_many_tracks(*song, engine.patchbay, trackCount, loopsPerTrack);
        }
        folder = vyr::test::fresh_folder("bench-songs") / "Big.vyr";
        song->saveAs("Big", folder);
        project = Application::song_package::project_file(folder);
    }

    static Application::Application& app() { return Application::Application::get(); }

    vyr::test::offline_engine_root engine;
    std::unique_ptr<Application::Document> song;
    fs::path folder;
    fs::path project;
};

/// A node of a bare graph with the channels and MIDI of the node it stands for.
class mirror_node final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    explicit mirror_node(const juce::AudioProcessor& original)
        : PlainProcessor(busesLike(original)), midiIn_(original.acceptsMidi()), midiOut_(original.producesMidi())
    {
    }
    const juce::String getName() const override { return "mirror"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return midiIn_; }
    bool producesMidi() const override { return midiOut_; }

private:
    static BusesProperties busesLike(const juce::AudioProcessor& original)
    {
        BusesProperties buses;
        if (const int inputs = original.getTotalNumInputChannels(); inputs > 0)
            buses = buses.withInput("in", juce::AudioChannelSet::discreteChannels(inputs));
        if (const int outputs = original.getTotalNumOutputChannels(); outputs > 0)
            buses = buses.withOutput("out", juce::AudioChannelSet::discreteChannels(outputs));
        return buses;
    }

    bool midiIn_;
    bool midiOut_;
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
    const auto target = s.folder.parent_path() / "library.xml";
    for (auto _ : state)
    {
        const juce::XmlElement built(*parsed); // every element and attribute made anew
        // Through the same synced atomic write as a save's.
        Utility::write_file_atomically(target, [&](juce::OutputStream& stream) {
            juce::XmlElement::TextFormat format;
            format.dtd = {};
            built.writeTo(stream, format);
        });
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

/// One rebuild of a bare graph with the open song's nodes (its own channel
/// counts and MIDI) and connections: the least a load must pay for its graph.
void RebuildBareGraphOfTheSameTopology(benchmark::State& state)
{
    auto& s = theSong();
    juce::AudioProcessorGraph bare;
    const auto& graph = s.engine.context.graph;
    bare.setPlayConfigDetails(graph.getTotalNumInputChannels(), graph.getTotalNumOutputChannels(),
                              graph.getSampleRate(), graph.getBlockSize());
    bare.prepareToPlay(graph.getSampleRate(), graph.getBlockSize());
    for (const auto* node : graph.getNodes())
        bare.addNode(std::make_unique<mirror_node>(*node->getProcessor()), node->nodeID,
                     juce::AudioProcessorGraph::UpdateKind::async);
    for (const auto& connection : graph.getConnections())
        bare.addConnection(connection, juce::AudioProcessorGraph::UpdateKind::async);
    for (auto _ : state)
        bare.removeIllegalConnections(juce::AudioProcessorGraph::UpdateKind::sync); // rebuilds at once
    state.counters["nodes"] = bare.getNodes().size();
    state.counters["connections"] = static_cast<double>(bare.getConnections().size());
}
BENCHMARK(RebuildBareGraphOfTheSameTopology)->Unit(benchmark::kMillisecond);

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
        std::atomic<bool> warm { false };
        std::thread device([&] {
            // The first blocks after a rebuild size the library's buffers.
            for (int i = 0; i < 4; ++i)
                s.engine.block(512);
            warm.store(true);
            while (running.load())
            {
                const auto start = std::chrono::steady_clock::now();
                s.engine.block(512);
                const double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
                if (took > worst.load())
                    worst.store(took);
            }
        });
        while (!warm.load())
            std::this_thread::yield();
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

/// Opening a package named on the command line of the benchmark program
/// (VYR_BENCH_PACKAGE), on an engine like the application's at 48 kHz and 256
/// frames: the same song an end-to-end run opens in the application.
void LoadGivenPackage(benchmark::State& state, const fs::path& folder)
{
    vyr::test::offline_engine_root engine(48000.0, 256);
    for (auto _ : state)
    {
        std::unique_ptr<Application::Document> read;
        try
        {
            read = std::make_unique<Application::Document>(Application::Application::get(), engine.context,
                                                           engine.patchbay, folder);
        }
        catch (const std::exception& error)
        {
            state.SkipWithError(error.what());
            break;
        }
        benchmark::DoNotOptimize(read.get());
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    vyr::test::scoped_environment environment;
    platform::main_loop loop;
    benchmark::Initialize(&argc, argv);
    if (const char* package = std::getenv("VYR_BENCH_PACKAGE"); package != nullptr && *package != '\0')
        benchmark::RegisterBenchmark("LoadGivenPackage", LoadGivenPackage, fs::path(package))
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The song and its engine go while the main loop and the sandbox still exist.
    shared.reset();
    Application::Application::destroy();
    return 0;
}
