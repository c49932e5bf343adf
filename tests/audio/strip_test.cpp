// The strip sample by sample: one-block fades when audibility changes, gain
// and pan ramps, level meters, the guard against values that are not
// finite, and MIDI velocity scaling.
#include "audio/channel_strip_processor.h"
#include "audio/sequencer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Audio::CableType;
using Audio::ChannelStripProcessor;

constexpr int n = 64;

struct StripRig
{
    explicit StripRig(CableType type) : strip(type, sequencer)
    {
        const int channels = Audio::audio_channels(type);
        strip.setPlayConfigDetails(channels, channels, 48000.0, n);
        audio.setSize(std::max(channels, 1), n);
    }
    /// One block of a constant input.
    const juce::AudioBuffer<float>& block(float value, int samples = n)
    {
        audio.setSize(audio.getNumChannels(), samples, false, false, true);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(audio.getWritePointer(c), value, samples);
        strip.processBlock(audio, midi);
        return audio;
    }

    Audio::Sequencer sequencer;
    ChannelStripProcessor strip;
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midi;
};

TEST(StripFades, AudibilityChangesFadeAcrossOneBlockThenStaySilent)
{
    StripRig rig(CableType::mono);
    struct Step { bool off; std::function<float(int)> expected; };
    const Step steps[] = {
        { false, [](int) { return 0.5f; } },
        { true, [](int i) { return 0.5f * (1.0f - static_cast<float>(i) / n); } }, // fade out
        { true, [](int) { return 0.0f; } },                                        // silent
        { false, [](int i) { return 0.5f * static_cast<float>(i) / n; } },        // fade in
        { false, [](int) { return 0.5f; } },
    };
    int index = 0;
    for (const auto& step : steps)
    {
        rig.strip.off = step.off;
        const auto& out = rig.block(0.5f);
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(out.getSample(0, i), step.expected(i), 1e-6f) << "step " << index << " sample " << i;
        ++index;
    }
}

TEST(StripRamps, VolumeAndPanChangesRampAcrossTheNextBlock)
{
    StripRig mono(CableType::mono);
    mono.block(1.0f);
    mono.strip.setParameterValue(ChannelStripProcessor::volumeParameter, 1.0f); // gain 10
    const auto& ramp = mono.block(1.0f);
    for (const int i : { 0, 1, 32, 63 })
        EXPECT_NEAR(ramp.getSample(0, i), 1.0 + i * 9.0 / n, 1e-4) << i;
    EXPECT_NEAR(mono.block(1.0f).getSample(0, 10), 10.0f, 1e-4f);

    StripRig stereo(CableType::stereo);
    stereo.block(1.0f);
    stereo.strip.setParameterValue(ChannelStripProcessor::panParameter, 1.0f);
    const auto& panned = stereo.block(1.0f);
    for (const int i : { 0, 16, 63 })
    {
        const double p = 0.5 + i * 0.5 / n;
        EXPECT_NEAR(panned.getSample(0, i), 2.0 * (1.0 - p), 1e-5) << i;
        EXPECT_NEAR(panned.getSample(1, i), 2.0 * p, 1e-5) << i;
    }
    const auto& hard = stereo.block(1.0f);
    EXPECT_NEAR(hard.getSample(0, 5), 0.0f, 1e-6f);
    EXPECT_NEAR(hard.getSample(1, 5), 2.0f, 1e-6f);
}

TEST(StripMeters, LevelsFollowTheMeanAbsoluteSampleAndIgnoreBadBlocks)
{
    StripRig mono(CableType::mono);
    mono.block(-0.25f, 10240); // the meters' time constant: the level becomes the block's mean
    EXPECT_NEAR(mono.strip.levelLeft.load(), 0.25f, 1e-6f);
    EXPECT_EQ(mono.strip.levelRight.load(), mono.strip.levelLeft.load());
    mono.block(0.0f, 5120); // half the constant: halfway to the new mean
    EXPECT_NEAR(mono.strip.levelLeft.load(), 0.125f, 1e-6f);

    StripRig stereo(CableType::stereo);
    stereo.strip.setParameterValue(ChannelStripProcessor::panParameter, 0.0f);
    stereo.block(0.0f);
    stereo.block(0.5f, 10240);
    EXPECT_NEAR(stereo.strip.levelLeft.load(), 1.0f, 1e-5f);
    EXPECT_EQ(stereo.strip.levelRight.load(), 0.0f);

    // A NaN anywhere silences the block and leaves the meters alone.
    const float before = stereo.strip.levelLeft.load();
    stereo.audio.setSize(2, n);
    stereo.audio.clear();
    stereo.audio.setSample(1, 7, std::numeric_limits<float>::quiet_NaN());
    stereo.audio.setSample(0, 3, 0.5f);
    stereo.strip.processBlock(stereo.audio, stereo.midi);
    EXPECT_EQ(stereo.audio.getMagnitude(0, n), 0.0f);
    EXPECT_EQ(stereo.strip.levelLeft.load(), before);
}

TEST(StripParameters, NanIsIgnoredAndInfinitiesAreClampedToTheRange)
{
    StripRig rig(CableType::stereo);
    constexpr float infinity = std::numeric_limits<float>::infinity();
    rig.strip.setParameterValue(ChannelStripProcessor::volumeParameter, 0.5f);
    rig.strip.setParameterValue(ChannelStripProcessor::panParameter, 0.25f);
    const float gain = rig.strip.volume.load();
    for (const int parameter : { 0, 1, 2, 3 })
        rig.strip.setParameterValue(parameter, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(rig.strip.volume.load(), gain);
    EXPECT_EQ(rig.strip.pan.load(), 0.25f);
    EXPECT_FALSE(rig.strip.off.load());
    EXPECT_GT(rig.block(0.5f).getMagnitude(0, n), 0.0f);

    rig.strip.setParameterValue(ChannelStripProcessor::volumeParameter, infinity);
    rig.strip.setParameterValue(ChannelStripProcessor::panParameter, -infinity);
    EXPECT_EQ(rig.strip.volume.load(), ChannelStripProcessor::gainForVolume(1.0f));
    EXPECT_EQ(rig.strip.pan.load(), 0.0f);
    rig.strip.setParameterValue(ChannelStripProcessor::panParameter, infinity);
    EXPECT_EQ(rig.strip.pan.load(), 1.0f);
    rig.strip.setParameterValue(ChannelStripProcessor::volumeParameter, -infinity);
    EXPECT_EQ(rig.strip.volume.load(), 0.0f);
    rig.strip.setParameterValue(ChannelStripProcessor::power, -infinity);
    EXPECT_TRUE(rig.strip.off.load());
    rig.strip.setParameterValue(ChannelStripProcessor::power, infinity);
    EXPECT_FALSE(rig.strip.off.load());
}

TEST(StripMidi, VelocitiesScaleByTheVolumeAndUnityIsTheIdentity)
{
    StripRig rig(CableType::midi);
    const auto scaled = [&](float parameter, int velocity, bool noteOff) {
        rig.strip.setParameterValue(ChannelStripProcessor::volumeParameter, parameter);
        rig.midi.clear();
        rig.midi.addEvent(noteOff ? juce::MidiMessage::noteOff(1, 60, static_cast<juce::uint8>(velocity))
                                  : juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(velocity)),
                          5);
        rig.strip.processBlock(rig.audio, rig.midi);
        int result = -1;
        for (const auto event : rig.midi)
            result = event.data[2];
        return result;
    };
    // Truncated, as the product v x gain says, with unity exact: rounding
    // would play about half of all notes one step louder.
    const float unity = 5.0f / 7.0f;
    for (int v = 1; v <= 127; ++v)
    {
        ASSERT_EQ(scaled(unity, v, false), v) << "note-on " << v;
        ASSERT_EQ(scaled(unity, v, true), v) << "note-off " << v;
    }
    struct Case { float gain; int velocity; bool noteOff; int expected; };
    const Case cases[] = {
        { 0.8f, 100, false, 80 }, { 0.8f, 101, false, 80 }, { 0.8f, 127, false, 101 }, { 0.8f, 104, true, 83 },
        { 0.5f, 99, false, 49 },  { 0.5f, 100, false, 50 }, { 0.5f, 1, false, 1 },     { 0.5f, 1, true, 0 },
        { 0.3f, 127, false, 38 }, { 0.3f, 50, false, 15 },  { 0.3f, 3, false, 1 },
        { 0.0f, 100, false, 1 },  { 0.0f, 100, true, 0 },   { 0.0f, 0, false, 0 }, // note-on 0 is a note-off
        { 10.0f, 13, false, 127 }, { 10.0f, 12, false, 120 }, { 10.0f, 127, true, 127 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaled(ChannelStripProcessor::volumeForGain(c.gain), c.velocity, c.noteOff), c.expected)
            << "gain " << c.gain << " velocity " << c.velocity << (c.noteOff ? " note-off" : " note-on");

    // Other messages pass unchanged; events before the block are dropped.
    rig.midi.clear();
    rig.midi.addEvent(juce::MidiMessage::programChange(2, 9), 0);
    rig.midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), -3);
    rig.strip.processBlock(rig.audio, rig.midi);
    ASSERT_EQ(rig.midi.getNumEvents(), 1);
    EXPECT_TRUE((*rig.midi.begin()).getMessage().isProgramChange());
}

} // namespace

TEST(StripMeters, EachChannelIsScaledAndMeteredToItsLastSample)
{
    StripRig stereo(CableType::stereo);
    stereo.strip.setParameterValue(ChannelStripProcessor::panParameter, 0.25f);
    stereo.strip.setParameterValue(ChannelStripProcessor::volumeParameter, 0.8f);
    stereo.block(0.0f); // the ramps settle: the next block is scaled by steady factors
    const double gain = stereo.strip.volume.load();
    const float factors[] = { static_cast<float>(2.0 * gain * 0.75), static_cast<float>(2.0 * gain * 0.25) };
    // Neither a whole number of eight-sample lanes nor alike on the two sides.
    const int samples = 1003;
    stereo.audio.setSize(2, samples, false, false, true);
    const auto input = [](int c, int i) { return c == 0 ? 0.001f * static_cast<float>(i % 101) : -0.1f * static_cast<float>(i % 7); };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            stereo.audio.setSample(c, i, input(c, i));
    stereo.strip.processBlock(stereo.audio, stereo.midi);
    const float levels[] = { stereo.strip.levelLeft.load(), stereo.strip.levelRight.load() };
    for (int c = 0; c < 2; ++c)
    {
        double sum = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            const float expected = input(c, i) * factors[c];
            ASSERT_EQ(stereo.audio.getSample(c, i), expected) << "channel " << c << " sample " << i;
            sum += std::abs(expected);
        }
        EXPECT_NEAR(levels[c], sum / 10240.0, 1e-5 * sum / 10240.0) << "channel " << c;
    }
}
