// The device callback's cost per block at 48 kHz and 256 frames with 64 idle
// tracks and with 64 tracks each playing a short loop, each timed block by
// block beside a bare audio-library graph of pass-through nodes with as many
// nodes and connections, driven the same way through the library's own
// processor player, in the same run. The Layout cases time a copy of the
// engine graph's own layout (its nodes with their channels, its nested
// graphs and its connections) made of nodes that do nothing beside the bare
// graph: what the layout costs by itself in the library. The timings are
// noisy on a shared machine: run with --benchmark_repetitions and read the
// medians.
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/plain_processor.h"
#include "audio/graph_changes.h"
#include "audio/track.h"
#include "tests/support/audio_track_song.h"
#include "tests/support/bench_main.h"
#include "tests/support/offline_song.h"
#include "tests/support/pass_through.h"

#include <chrono>
#include <cmath>

#include <benchmark/benchmark.h>

#include <juce_audio_utils/juce_audio_utils.h>

// Under `valgrind --tool=callgrind --instr-atstart=no` only the timed blocks are profiled.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int tracks = 64;

/// A graph played by the library's processor player from the same kind of
/// device as the engine's; subclasses fill the graph, then start it.
struct GraphPlayer
{
    GraphPlayer() : device(rate, block, 2, 2), input(2, block), output(2, block) {}
    GraphPlayer(const GraphPlayer&) = delete;
    GraphPlayer& operator=(const GraphPlayer&) = delete;
    ~GraphPlayer() { player.setProcessor(nullptr); }

    void start()
    {
        player.audioDeviceAboutToStart(&device);
        player.setProcessor(&graph);
        input.clear();
        for (int i = 0; i < 4; ++i)
            run();
    }

    [[gnu::noinline]] void run()
    {
        const float* inputs[] = { input.getReadPointer(0), input.getReadPointer(1) };
        float* outputs[] = { output.getWritePointer(0), output.getWritePointer(1) };
        player.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, block, {});
        benchmark::DoNotOptimize(outputs[0][0]);
    }

    vyr::test::offline_device device;
    juce::AudioProcessorGraph graph;
    juce::AudioProcessorPlayer player;
    juce::AudioBuffer<float> input, output;
};

/// A bare graph: input, pass-through nodes side by side, output. `nodes`
/// counts the input and output nodes; the connections go input to node and
/// node to output, channel by channel, node after node, until there are
/// `connections` of them.
struct BareGraphPlayer : GraphPlayer
{
    BareGraphPlayer(int nodes, int connections)
    {
        graph.setPlayConfigDetails(2, 2, rate, block);
        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        const auto in = graph.addNode(std::make_unique<IO>(IO::audioInputNode))->nodeID;
        const auto out = graph.addNode(std::make_unique<IO>(IO::audioOutputNode))->nodeID;
        int wired = 0;
        for (int i = 2; i < nodes; ++i)
        {
            const auto node = graph.addNode(std::make_unique<vyr::test::pass_through>())->nodeID;
            for (int c = 0; c < 2; ++c)
                if (wired < connections && graph.addConnection({ { in, c }, { node, c } }))
                    ++wired;
            for (int c = 0; c < 2; ++c)
                if (wired < connections && graph.addConnection({ { node, c }, { out, c } }))
                    ++wired;
        }
        start();
    }
    explicit BareGraphPlayer(int passThroughs) : BareGraphPlayer(passThroughs + 2, 4 * passThroughs) {}
};

/// A node that does nothing, with the channels and MIDI ends of the node it stands for.
class shaped_node final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    explicit shaped_node(const juce::AudioProcessor& like)
        : PlainProcessor(busesLike(like)), midiIn_(like.acceptsMidi()), midiOut_(like.producesMidi())
    {
    }
    const juce::String getName() const override { return "shaped"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return midiIn_; }
    bool producesMidi() const override { return midiOut_; }

private:
    static juce::AudioChannelSet channels(int n)
    {
        return n <= 2 ? juce::AudioChannelSet::canonicalChannelSet(n) : juce::AudioChannelSet::discreteChannels(n);
    }
    static BusesProperties busesLike(const juce::AudioProcessor& like)
    {
        BusesProperties buses;
        if (const int n = like.getTotalNumInputChannels(); n > 0)
            buses = buses.withInput("in", channels(n), true);
        if (const int n = like.getTotalNumOutputChannels(); n > 0)
            buses = buses.withOutput("out", channels(n), true);
        return buses;
    }

    bool midiIn_;
    bool midiOut_;
};

/// Gives `to` the nodes (same ids, channels and MIDI ends; nested graphs
/// copied alike) and the connections of `from`.
void copyLayout(const juce::AudioProcessorGraph& from, juce::AudioProcessorGraph& to)
{
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    // One rebuild for all of it, as the engine's own set-up has.
    const Audio::GraphChanges changes(to);
    to.setPlayConfigDetails(from.getTotalNumInputChannels(), from.getTotalNumOutputChannels(), rate, block);
    for (const auto* node : from.getNodes())
    {
        const juce::AudioProcessor* processor = node->getProcessor();
        std::unique_ptr<juce::AudioProcessor> copy;
        if (const auto* io = dynamic_cast<const IO*>(processor))
            copy = std::make_unique<IO>(io->getType());
        else if (const auto* nested = dynamic_cast<const juce::AudioProcessorGraph*>(processor))
        {
            auto graph = std::make_unique<juce::AudioProcessorGraph>();
            copyLayout(*nested, *graph);
            copy = std::move(graph);
        }
        else
            copy = std::make_unique<shaped_node>(*processor);
        to.addNode(std::move(copy), node->nodeID, Audio::GraphChanges::queued);
    }
    for (const auto& connection : from.getConnections())
        to.addConnection(connection, Audio::GraphChanges::queued);
}

/// A copy of the engine graph's layout of doing-nothing nodes.
struct ShapedGraphPlayer : GraphPlayer
{
    explicit ShapedGraphPlayer(const juce::AudioProcessorGraph& engine)
    {
        copyLayout(engine, graph);
        start();
    }
};

/// Times the engine's blocks and those of a bare graph of the engine graph's
/// node and connection count alternately, in one loop, and reports the ratio.
void sideBySide(benchmark::State& state, vyr::test::offline_song& s)
{
    const int nodes = s.context.graph.getNumNodes();
    const int connections = static_cast<int>(s.context.graph.getConnections().size());
    BareGraphPlayer bare(nodes, connections);
    using Clock = std::chrono::steady_clock;
    double engine = 0.0, graph = 0.0;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state)
    {
        auto start = Clock::now();
        benchmark::DoNotOptimize(s.block(block).getReadPointer(0));
        engine += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        bare.run();
        graph += std::chrono::duration<double>(Clock::now() - start).count();
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    const double blocks = static_cast<double>(state.iterations());
    state.counters["engine us"] = 1e6 * engine / blocks;
    state.counters["bare graph us"] = 1e6 * graph / blocks;
    state.counters["vs bare graph"] = engine / graph;
    state.counters["load"] = engine / (blocks * block / rate);
    state.counters["graph nodes"] = nodes;
    state.counters["connections"] = connections;
}

/// Times blocks of a copy of the engine graph's layout of nodes that do
/// nothing and of the bare graph alternately, in one loop, and reports the
/// ratio: what the layout costs in the library before any processing.
void layoutSideBySide(benchmark::State& state, const juce::AudioProcessorGraph& engine)
{
    const int nodes = engine.getNumNodes();
    const int connections = static_cast<int>(engine.getConnections().size());
    BareGraphPlayer bare(nodes, connections);
    ShapedGraphPlayer layout(engine);
    using Clock = std::chrono::steady_clock;
    double shaped = 0.0, graph = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        layout.run();
        shaped += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        bare.run();
        graph += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double blocks = static_cast<double>(state.iterations());
    state.counters["layout us"] = 1e6 * shaped / blocks;
    state.counters["bare graph us"] = 1e6 * graph / blocks;
    state.counters["vs bare graph"] = shaped / graph;
    state.counters["graph nodes"] = layout.graph.getNumNodes();
    state.counters["connections"] = static_cast<double>(layout.graph.getConnections().size());
}

/// 64 idle audio tracks, each cabled to the master, the transport playing.
void idleSong(vyr::test::offline_song& s)
{
    s.song->endBeats = 1.0e9;
    {
        // One rebuild of the graph for the whole set-up, as a song's loading does.
        const Audio::GraphChanges changes(s.context.graph);
        for (int i = 0; i < tracks; ++i)
        {
            auto& track = s.song->create_track(Audio::Track::audio);
            s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
        }
    }
    s.post(Audio::TransportCommand::Play);
    s.blocks(4);
}

void EngineWith64IdleTracks(benchmark::State& state)
{
    vyr::test::offline_song s(rate, block);
    idleSong(s);
    sideBySide(state, s);
}
BENCHMARK(EngineWith64IdleTracks)->Unit(benchmark::kMicrosecond);

void LayoutOf64IdleTracks(benchmark::State& state)
{
    vyr::test::offline_song s(rate, block);
    idleSong(s);
    layoutSideBySide(state, s.context.graph);
}
BENCHMARK(LayoutOf64IdleTracks)->Unit(benchmark::kMicrosecond);

void BareGraph(benchmark::State& state)
{
    BareGraphPlayer bare(static_cast<int>(state.range(0)));
    for (auto _ : state)
        bare.run();
}
// As many nodes as tracks, and as many as the engine's graph holds for them
// (processor, insert chain and strip per track, one gain node per cable, the
// transport and the hardware nodes).
BENCHMARK(BareGraph)->Arg(tracks)->Arg(tracks * 4 + 4)->Unit(benchmark::kMicrosecond);

/// 64 tracks each looping a one-beat take.
void playingSong(vyr::test::audio_track_song& s)
{
    s.song->endBeats = 1.0e9;
    const int pad = Audio::Clip::recordedPad;
    const int beat = static_cast<int>(rate / 2.0);
    for (int i = 0; i < tracks; ++i)
    {
        auto& track = i == 0 ? s.track : s.song->create_track(Audio::Track::audio);
        if (i > 0)
            s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
        auto record = Score::Region::make_region(&track.regions, { 0.0, 1.0 }, Score::Region::RecordLoop, {}, 0.0, true,
                                                 false, false, 0);
        record->setName("Short");
        auto play = Score::Region::make_region(&track.regions, { 1.0, 1.0e8 }, Score::Region::PlayLoop, "Short", 0.0,
                                               true, false, false, 0);
        {
            Score::RegionSequence::Locker locker(track.regions);
            locker.push_back(record);
            locker.push_back(play);
        }
        track.processor()->prepareForRegions();
        static_cast<Score::Loop&>(*record).performance(
            s.take(rate, 120.0, pad, beat + 2 * pad, [](int f) { return 0.2f * std::sin(0.03f * static_cast<float>(f)); }));
    }
    s.transport().position = s.sample(2.0);
    s.post(Audio::TransportCommand::Play);
    s.blocks(8);
}

void EngineWith64PlayingTracks(benchmark::State& state)
{
    vyr::test::audio_track_song s(rate, block);
    playingSong(s);
    sideBySide(state, s);
}
BENCHMARK(EngineWith64PlayingTracks)->Unit(benchmark::kMicrosecond);

void LayoutOf64PlayingTracks(benchmark::State& state)
{
    vyr::test::audio_track_song s(rate, block);
    playingSong(s);
    layoutSideBySide(state, s.context.graph);
}
BENCHMARK(LayoutOf64PlayingTracks)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
