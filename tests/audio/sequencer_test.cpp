// The device callback's state machine, driven block by block with synthetic
// buffers: fades at start and stop, crossfades at cycle wraps and jumps, the
// song end, and what the processors see of the transport in each block.
#include "audio/plain_processor.h"
#include "audio/sequencer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

namespace {

using Audio::TransportCommand;
using Audio::TransportState;

/// Plays a ramp that encodes the play position: sample i of a render that
/// starts at position p is level(p + i). Records what each call saw.
class PositionProbe final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    struct Call
    {
        int samples;
        std::int64_t position;
        TransportState state;
    };

    explicit PositionProbe(Audio::Transport* transport)
        : PlainProcessor(BusesProperties()
                                   .withInput("in", juce::AudioChannelSet::stereo())
                                   .withOutput("out", juce::AudioChannelSet::stereo())),
          transport_(transport)
    {
    }

    static float level(std::int64_t position) { return 0.25f + static_cast<float>(position % 100000) * 1.0e-6f; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const std::int64_t p = transport_ != nullptr ? transport_->position.load() : 0;
        calls.push_back({ buffer.getNumSamples(), p,
                          transport_ != nullptr ? transport_->stateSnapshot.load() : TransportState::Stopped });
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(c, i, level(p + i));
    }

    const juce::String getName() const override { return "probe"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    std::vector<Call> calls;

private:
    Audio::Transport* transport_;
};

constexpr int n = 512;
constexpr double rate = 44100.0;

/// Samples of a beat at 120 bpm.
std::int64_t beats(double b)
{
    return static_cast<std::int64_t>(b * rate / 2.0);
}

class Callback : public testing::Test
{
protected:
    explicit Callback(int block = n, double sampleRate = rate) : s(sampleRate, block)
    {
        s.song->endBeats = 100000.0;
        probe = std::make_unique<PositionProbe>(&s.transport());
        s.context.sequencer.setProcessor(probe.get());
    }
    ~Callback() override { s.context.sequencer.setProcessor(nullptr); }

    void playFor(int blocks)
    {
        s.post(TransportCommand::Play);
        s.blocks(blocks);
    }

    vyr::test::offline_song s;
    std::unique_ptr<PositionProbe> probe;
};

/// Expects every channel of `out` to hold `expected(i)` at sample i.
template <class F>
void expectSamples(const juce::AudioBuffer<float>& out, int samples, F expected)
{
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < samples; ++i)
            ASSERT_NEAR(out.getSample(c, i), expected(i), 1e-6f) << "channel " << c << " sample " << i;
}

TEST_F(Callback, PlayStartsFromTheNextBlockWithAOneBlockFadeIn)
{
    s.post(TransportCommand::Play);
    const auto& drained = s.block(n);
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->calls[0].state, TransportState::Stopped);
    expectSamples(drained, n, [](int i) { return PositionProbe::level(i); }); // stopped: no fade
    EXPECT_EQ(s.transport().position.load(), 0);
    EXPECT_EQ(s.transport().state.load(), TransportState::Playing);

    const auto& fadeIn = s.block(n);
    EXPECT_EQ(probe->calls[1].state, TransportState::Playing);
    expectSamples(fadeIn, n, [](int i) { return PositionProbe::level(i) * static_cast<float>(i) / n; });
    EXPECT_EQ(s.transport().position.load(), n);

    const auto& playing = s.block(n);
    expectSamples(playing, n, [](int i) { return PositionProbe::level(n + i); });
    EXPECT_EQ(s.transport().position.load(), 2 * n);
}

TEST_F(Callback, StopFadesOutTheBlockAfterItAsPlayingWithoutLosingALaterPlay)
{
    playFor(3); // drained, faded in, playing: two blocks played
    ASSERT_EQ(s.transport().position.load(), 2 * n);
    s.post(TransportCommand::Stop);
    s.block(n); // drains Stop, still renders as playing
    EXPECT_EQ(s.transport().position.load(), 3 * n);

    s.post(TransportCommand::Play);
    const auto& fadeOut = s.block(n);
    // The processors hear the block as playing, so the stop fades instead of clicking.
    EXPECT_EQ(probe->calls.back().state, TransportState::Playing);
    expectSamples(fadeOut, n, [](int i) { return PositionProbe::level(3 * n + i) * (1.0f - static_cast<float>(i) / n); });
    EXPECT_EQ(s.transport().position.load(), 3 * n);
    EXPECT_EQ(s.transport().stateSnapshot.load(), TransportState::Stopped);
    // The Play drained in the fade-out block stands: the next block fades in again.
    EXPECT_EQ(s.transport().state.load(), TransportState::Playing);
    const auto& again = s.block(n);
    expectSamples(again, n, [](int i) { return PositionProbe::level(3 * n + i) * static_cast<float>(i) / n; });
}

TEST_F(Callback, APositionCommandIsSeenAtOnceAndAStateChangeFromTheNextBlock)
{
    ASSERT_TRUE(s.transport().postCommand(TransportCommand::SetPositionBeats, 4.0));
    s.post(TransportCommand::Play);
    s.block(n);
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->calls[0].position, beats(4));
    EXPECT_EQ(probe->calls[0].state, TransportState::Stopped);
    s.block(n);
    EXPECT_EQ(probe->calls[1].state, TransportState::Playing);
}

/// Expects the crossfade of a boundary at sample k: the material before the
/// boundary (rendered from `before`) fading out, the material from `after`
/// (aligned so that the target falls at sample k) fading in.
void expectCrossfade(const juce::AudioBuffer<float>& out, int samples, int k, std::int64_t before, std::int64_t after)
{
    expectSamples(out, samples, [&](int i) {
        const float in = PositionProbe::level(after + i) * static_cast<float>(i) / samples;
        const float outgoing = i < k ? PositionProbe::level(before + i) * (1.0f - static_cast<float>(i) / samples) : 0.0f;
        return in + outgoing;
    });
}

TEST_F(Callback, ACycleWrapCrossfadesAtTheBoundarySample)
{
    auto& t = s.transport();
    t.cycleStart = 4.0;
    t.cycleEnd = 8.0;
    t.cycleEnabled = true;
    playFor(2);
    constexpr int k = 100;
    const std::int64_t before = beats(8) - k;
    t.position = before;
    const int changes = t.positionChangeCount.load();
    probe->calls.clear();

    const auto& out = s.block(n);
    ASSERT_EQ(probe->calls.size(), 2u);
    EXPECT_EQ(probe->calls[0].samples, k);
    EXPECT_EQ(probe->calls[0].position, before);
    const std::int64_t after = beats(4) - k;
    EXPECT_EQ(probe->calls[1].samples, n);
    EXPECT_EQ(probe->calls[1].position, after);
    expectCrossfade(out, n, k, before, after);
    EXPECT_EQ(t.position.load(), after + n);
    EXPECT_EQ(t.positionChangeCount.load(), changes + 1);
    EXPECT_EQ(t.cycleEnd.load(), 8.0); // a cycle is not spent
}

TEST_F(Callback, ABoundaryAtTheBlockStartRendersOnlyTheTargetFadedIn)
{
    auto& t = s.transport();
    playFor(2);
    const std::int64_t p = t.position.load();
    t.jumpTarget = 16.0;
    t.jumpAt = Audio::Transport::samplesToBeats(p, 120.0) + 1.0e-9; // less than half a sample ahead
    probe->calls.clear();
    const auto& out = s.block(n);
    ASSERT_EQ(probe->calls.size(), 1u);
    EXPECT_EQ(probe->calls[0].position, beats(16));
    expectSamples(out, n, [](int i) { return PositionProbe::level(beats(16) + i) * static_cast<float>(i) / n; });
}

TEST_F(Callback, WhileStoppedTheBoundaryStillCrossfadesButThePositionStays)
{
    auto& t = s.transport();
    t.jumpTarget = 12.0;
    t.jumpAt = Audio::Transport::samplesToBeats(100, 120.0);
    s.block(n);
    EXPECT_EQ(t.position.load(), beats(12) - 100);
    EXPECT_EQ(t.jumpAt.load(), DBL_MAX);
}

/// Jumps across long device blocks and high rates: buffers are sized for the
/// device's block, and positions far beyond 32 bits survive the crossfade.
struct JumpCase
{
    int block;
    double sampleRate;
    double target;
};

class Jump : public Callback, public testing::WithParamInterface<JumpCase>
{
protected:
    Jump() : Callback(GetParam().block, GetParam().sampleRate) {}
};

TEST_P(Jump, HappensOnceAtItsBeatAndLandsTheTargetOnTheBoundary)
{
    const auto [block, sampleRate, target] = GetParam();
    auto& t = s.transport();
    playFor(2);
    const std::int64_t p = t.position.load();
    const int k = block / 3;
    t.jumpAt = Audio::Transport::samplesToBeats(p + k, 120.0);
    t.jumpTarget = target;
    probe->calls.clear();

    const auto& out = s.block(block);
    const auto after = static_cast<std::int64_t>(target * 60.0 * sampleRate / 120.0) - k;
    ASSERT_EQ(probe->calls.size(), 2u);
    EXPECT_EQ(probe->calls[0].samples, k);
    EXPECT_EQ(probe->calls[1].position, after);
    expectCrossfade(out, block, k, p, after);
    EXPECT_EQ(t.position.load(), after + block);
    EXPECT_EQ(t.jumpAt.load(), DBL_MAX);
    EXPECT_EQ(t.jumpTarget.load(), 0.0);

    probe->calls.clear();
    s.block(block);
    ASSERT_EQ(probe->calls.size(), 1u); // spent: no second jump
}

INSTANTIATE_TEST_SUITE_P(Blocks, Jump,
                         testing::Values(JumpCase { n, rate, 2.0 }, JumpCase { 8192, rate, 40.0 },
                                         JumpCase { 1024, 192000.0, 30000.0 }),
                         [](const testing::TestParamInfo<JumpCase>& info) {
                             return std::to_string(info.param.block) + "_frames_at_"
                                    + std::to_string(static_cast<int>(info.param.sampleRate)) + "_Hz";
                         });

TEST_F(Callback, AtTheSongEndBlocksAreSilentAndTheViewIsToldOnlyWhilePlaying)
{
    s.song->endBeats = 4.0;
    int notices = 0;
    const boost::signals2::scoped_connection counting = s.transport().signal.connect([&] { ++notices; });
    playFor(2);
    s.transport().position = beats(4) - 100;
    probe->calls.clear();

    for (int i = 0; i < 3; ++i)
    {
        const auto& out = s.block(n);
        expectSamples(out, n, [](int) { return 0.0f; });
    }
    EXPECT_TRUE(probe->calls.empty()); // the graph does not run
    EXPECT_EQ(s.transport().position.load(), beats(4) - 100);
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return notices > 0; }));

    s.post(TransportCommand::Stop);
    s.blocks(2);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    const int afterStop = notices;
    s.blocks(3);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    EXPECT_EQ(notices, afterStop);
}

TEST(CallbackWithoutSong, RunsTheProcessorPlainly)
{
    vyr::test::offline_engine_root root(rate, n);
    PositionProbe probe(nullptr);
    root.context.sequencer.setProcessor(&probe);
    const auto& out = root.block(n);
    expectSamples(out, n, [](int i) { return PositionProbe::level(i); });
    EXPECT_EQ(probe.calls.size(), 1u);
    root.context.sequencer.setProcessor(nullptr);
}

TEST(CallbackWithTracks, CommandTracksRunAfterTheGraphOneBlockAhead)
{
    vyr::test::offline_song s(rate, n);
    auto& audio = s.song->create_track(Audio::Track::audio);
    auto& command = s.song->create_track(Audio::Track::command);
    s.post(TransportCommand::Play);
    s.blocks(3);
    const double k = 120.0 / 60.0 / rate;
    const std::int64_t p = s.transport().position.load() - n; // where the last block played
    EXPECT_DOUBLE_EQ(audio.processor()->lastBlockBegin.load(), p * k);
    EXPECT_DOUBLE_EQ(command.processor()->lastBlockBegin.load(), (p + n) * k);
    EXPECT_DOUBLE_EQ(command.processor()->lastBlockEnd.load(), (p + 2 * n) * k);
}

} // namespace

namespace {

TEST(CallbackWithTracks, ATempoChangeKeepsTheBeatsATrackPlaysContinuous)
{
    vyr::test::offline_song s(rate, n);
    auto& audio = s.song->create_track(Audio::Track::audio);
    s.post(TransportCommand::Play);
    s.blocks(8);
    for (const double tempo : { 60.0, 230.0, 117.5 })
    {
        const double before = audio.processor()->lastBlockEnd.load();
        ASSERT_TRUE(s.transport().postCommand(TransportCommand::SetTempo, tempo));
        s.blocks(1);
        // The position keeps its beat across the change; one sample of rounding at most.
        EXPECT_NEAR(audio.processor()->lastBlockBegin.load(), before, tempo / 60.0 / rate) << tempo << " bpm";
        EXPECT_NEAR(audio.processor()->lastBlockEnd.load() - audio.processor()->lastBlockBegin.load(),
                    n * tempo / 60.0 / rate, 1e-9)
            << "the block after the change plays at " << tempo << " bpm";
    }
}

} // namespace

namespace {

TEST(CallbackWithTracks, ATempoChangeForABlockThatWrapsTheSongLoopWaitsForTheNextBlock)
{
    // The song loop's end falls inside the fourth block played.
    vyr::test::offline_song s(rate, n);
    auto& audio = s.song->create_track(Audio::Track::audio);
    auto& transport = s.transport();
    const double perFrame = 120.0 / 60.0 / rate;
    transport.cycleStart = 0.0;
    transport.cycleEnd = 3.5 * n * perFrame;
    transport.cycleEnabled = true;
    s.post(TransportCommand::Play);
    s.blocks(4); // the first drains the Play
    ASSERT_EQ(transport.position.load(), 3 * n);
    ASSERT_TRUE(transport.postCommand(TransportCommand::SetTempo, 150.0));
    auto moves = transport.positionChangeCount.load();
    s.blocks(1);
    ASSERT_NE(transport.positionChangeCount.load(), moves) << "the block wrapped";
    EXPECT_EQ(transport.bpm.load(), 120.0) << "the wrap plays at the tempo its loops were made ready for";
    EXPECT_NEAR(audio.processor()->lastBlockEnd.load() - audio.processor()->lastBlockBegin.load(), n * perFrame, 1e-9);
    s.blocks(1);
    EXPECT_EQ(transport.bpm.load(), 150.0) << "the block after it plays at the new tempo";

    // A song loop of 0.9 blocks wraps in some nine blocks in a row from its
    // start: the tempo waits two blocks at most.
    const double fast = 150.0 / 60.0 / rate;
    transport.cycleEnd = 0.9 * n * fast;
    transport.position = 0;
    ASSERT_TRUE(transport.postCommand(TransportCommand::SetTempo, 90.0));
    moves = transport.positionChangeCount.load();
    s.blocks(2);
    EXPECT_EQ(transport.positionChangeCount.load(), moves + 2) << "both blocks wrapped";
    EXPECT_EQ(transport.bpm.load(), 150.0);
    s.blocks(1);
    EXPECT_EQ(transport.bpm.load(), 90.0) << "the third block, which would wrap at 150 bpm too, plays at the new tempo";
}

} // namespace
