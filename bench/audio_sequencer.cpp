// The device callback's cost per block at 48 kHz and 256 frames with 64
// tracks, beside a bare audio-library graph of pass-through nodes driven the
// same way through the library's own processor player, in the same run.
#include "audio/channel.h"
#include "audio/graph_changes.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "tests/support/bench_main.h"
#include "tests/support/offline_song.h"
#include "tests/support/pass_through.h"

#include <benchmark/benchmark.h>

#include <juce_audio_utils/juce_audio_utils.h>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr int tracks = 64;

/// 64 idle audio tracks, each cabled to the master, the transport playing.
void EngineWith64IdleTracks(benchmark::State& state)
{
    vyr::test::offline_song s(rate, block);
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
    for (auto _ : state)
        benchmark::DoNotOptimize(s.block(block).getReadPointer(0));
    state.counters["graph nodes"] = s.context.graph.getNumNodes();
}
BENCHMARK(EngineWith64IdleTracks)->Unit(benchmark::kMicrosecond);

/// A bare graph: input, `nodes` pass-through nodes side by side, output,
/// played by the library's processor player from the same kind of device.
void BareGraph(benchmark::State& state)
{
    const auto nodes = static_cast<int>(state.range(0));
    vyr::test::offline_device device(rate, block, 2, 2);
    juce::AudioProcessorGraph graph;
    graph.setPlayConfigDetails(2, 2, rate, block);
    using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
    const auto in = graph.addNode(std::make_unique<IO>(IO::audioInputNode))->nodeID;
    const auto out = graph.addNode(std::make_unique<IO>(IO::audioOutputNode))->nodeID;
    for (int i = 0; i < nodes; ++i)
    {
        const auto node = graph.addNode(std::make_unique<vyr::test::pass_through>())->nodeID;
        for (int c = 0; c < 2; ++c)
        {
            graph.addConnection({ { in, c }, { node, c } });
            graph.addConnection({ { node, c }, { out, c } });
        }
    }
    juce::AudioProcessorPlayer player;
    player.audioDeviceAboutToStart(&device);
    player.setProcessor(&graph);

    juce::AudioBuffer<float> input(2, block), output(2, block);
    input.clear();
    const float* inputs[] = { input.getReadPointer(0), input.getReadPointer(1) };
    float* outputs[] = { output.getWritePointer(0), output.getWritePointer(1) };
    for (int i = 0; i < 4; ++i)
        player.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, block, {});
    for (auto _ : state)
    {
        player.audioDeviceIOCallbackWithContext(inputs, 2, outputs, 2, block, {});
        benchmark::DoNotOptimize(outputs[0][0]);
    }
    player.setProcessor(nullptr);
}
// As many nodes as tracks, and as many as the engine's graph holds for them
// (processor, insert chain and strip per track, one gain node per cable, the
// transport and the hardware nodes).
BENCHMARK(BareGraph)->Arg(tracks)->Arg(tracks * 4 + 4)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return vyr::test::run_benchmarks(argc, argv);
}
