// The callback cost of the routing: 32 channels, each with its strip, one
// pass-through insert and a cable to the master, beside a bare audio-library
// graph with the same nodes and connections (a processor, a nested graph with
// its input, one node and its output, a strip and a gain node per channel),
// timed block by block in the same run. The "ratio" counter is routed / bare.
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/mixer.h"
#include "audio/plain_processor.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "platform/main_loop.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <benchmark/benchmark.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include <chrono>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int channels = 32;

using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
using NodeID = juce::AudioProcessorGraph::NodeID;

/// A node that leaves its block as it is.
class PassThrough final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    PassThrough()
        : PlainProcessor(BusesProperties()
                             .withInput("in", juce::AudioChannelSet::stereo())
                             .withOutput("out", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "pass"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
};

void stereo(juce::AudioProcessorGraph& graph, NodeID from, NodeID to)
{
    for (int c = 0; c < 2; ++c)
        graph.addConnection({ { from, c }, { to, c } });
}

/// The bare graph, played by the library's processor player.
struct BareGraph
{
    BareGraph() : device(rate, block, 2, 2)
    {
        graph.setPlayConfigDetails(2, 2, rate, block);
        const auto out = graph.addNode(std::make_unique<IO>(IO::audioOutputNode))->nodeID;
        graph.addNode(std::make_unique<IO>(IO::audioInputNode));
        for (int i = 0; i < channels; ++i)
        {
            auto inner = std::make_unique<juce::AudioProcessorGraph>();
            inner->setPlayConfigDetails(2, 2, rate, block);
            const auto innerIn = inner->addNode(std::make_unique<IO>(IO::audioInputNode))->nodeID;
            const auto slot = inner->addNode(std::make_unique<PassThrough>())->nodeID;
            const auto innerOut = inner->addNode(std::make_unique<IO>(IO::audioOutputNode))->nodeID;
            stereo(*inner, innerIn, slot);
            stereo(*inner, slot, innerOut);
            const auto processor = graph.addNode(std::make_unique<PassThrough>())->nodeID;
            const auto chain = graph.addNode(std::move(inner))->nodeID;
            const auto strip = graph.addNode(std::make_unique<PassThrough>())->nodeID;
            const auto gain = graph.addNode(std::make_unique<PassThrough>())->nodeID;
            stereo(graph, processor, chain);
            stereo(graph, chain, strip);
            stereo(graph, strip, gain);
            stereo(graph, gain, out);
        }
        player.audioDeviceAboutToStart(&device);
        player.setProcessor(&graph);
        input.clear();
    }
    ~BareGraph() { player.setProcessor(nullptr); }

    void run()
    {
        const float* inputs[] = { input.getReadPointer(0), input.getReadPointer(1) };
        float* outputs[] = { output.getWritePointer(0), output.getWritePointer(1) };
        player.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, block, {});
    }

    vyr::test::offline_device device;
    juce::AudioProcessorGraph graph;
    juce::AudioProcessorPlayer player;
    juce::AudioBuffer<float> input { 2, block };
    juce::AudioBuffer<float> output { 2, block };
};

void RoutedChannelsAgainstABareGraph(benchmark::State& state)
{
    vyr::test::offline_song s(rate, block);
    juce::PluginDescription none;
    none.name = "None";
    none.numInputChannels = none.numOutputChannels = 2;
    for (int i = 0; i < channels; ++i)
    {
        auto& track = s.song->create_track(Audio::Track::audio);
        Audio::Channel& channel = *track.channel();
        channel.emplace_insert(0, std::make_unique<Audio::Insert>(Application::Object::genRandomId(), &channel, none,
                                                                  2, 2, std::string(), s.context));
        s.song->mixer->connect(channel.audioOutputs.at(0), s.patchbay.master(), {}, {});
    }
    BareGraph bare;
    for (int i = 0; i < 8; ++i)
    {
        s.block(block);
        bare.run();
    }
    using clock = std::chrono::steady_clock;
    clock::duration routed {};
    clock::duration reference {};
    for (auto _ : state)
    {
        const auto start = clock::now();
        benchmark::DoNotOptimize(s.block(block).getReadPointer(0));
        const auto middle = clock::now();
        bare.run();
        benchmark::DoNotOptimize(bare.output.getReadPointer(0));
        const auto end = clock::now();
        routed += middle - start;
        reference += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    const auto ns = [&](clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["routed_ns"] = ns(routed);
    state.counters["bare_ns"] = ns(reference);
    state.counters["ratio"] = ns(reference) > 0.0 ? ns(routed) / ns(reference) : 0.0;
    state.counters["main nodes"] = s.context.graph.getNumNodes();
    state.counters["bare nodes"] = bare.graph.getNumNodes();
}
BENCHMARK(RoutedChannelsAgainstABareGraph)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    vyr::test::scoped_environment environment;
    platform::main_loop loop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
