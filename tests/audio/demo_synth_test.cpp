#include "audio/demo_synth_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Audio::DemoSynthProcessor;
using Stage = Audio::details::adsr_stage;

namespace {

constexpr double rate = 44100.0;

/// Renders blocks one after another and keeps the left and right channels.
struct Rendered
{
    std::vector<float> left;
    std::vector<float> right;

    float peak(std::size_t from, std::size_t to) const
    {
        float p = 0.0f;
        for (std::size_t i = from; i < to; ++i)
            p = std::max(p, std::abs(left[i]));
        return p;
    }
};

void render(DemoSynthProcessor& synth, Rendered& out, int samples, const juce::MidiBuffer& midi = {})
{
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    juce::MidiBuffer events(midi);
    synth.processBlock(buffer, events);
    for (int i = 0; i < samples; ++i)
    {
        out.left.push_back(buffer.getSample(0, i));
        out.right.push_back(buffer.getSample(1, i));
    }
}

juce::MidiBuffer one(const juce::MidiMessage& message, int position = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent(message, position);
    return midi;
}

juce::MidiMessage noteOn(int note, int velocity = 127) { return juce::MidiMessage(0x90, note, velocity); }

struct DemoSynth : testing::Test
{
    void SetUp() override { synth.prepareToPlay(rate, 512); }

    int soundingVoices() const
    {
        int n = 0;
        for (int v = 0; v < DemoSynthProcessor::voiceCount; ++v)
            n += synth.voiceState(v).stage != Stage::idle;
        return n;
    }

    DemoSynthProcessor synth;
    Rendered out;
};

} // namespace

TEST_F(DemoSynth, EnvelopeFactorsAreThoseOfFiveMillisecondsOneSecondAndFifteenMilliseconds)
{
    const Audio::details::adsr_t<Audio::details::mod_counter_t> envelope;
    EXPECT_FLOAT_EQ(envelope.attackFactor, 0.939267f);
    EXPECT_FLOAT_EQ(envelope.decayFactor, 0.99968678f);
    EXPECT_FLOAT_EQ(envelope.releaseFactor, 0.97933143f);
}

TEST_F(DemoSynth, FullVelocityA4IsA440HzSawtoothRisingToOneFifthOnBothChannels)
{
    render(synth, out, 512, one(noteOn(69)));
    for (int block = 0; block < 100; ++block)
        render(synth, out, 512);

    EXPECT_EQ(out.left, out.right);
    EXPECT_EQ(out.left[0], 0.0f); // the attack starts from silence
    // After 10 samples the 5 ms attack has not got halfway; after 230 it is done.
    EXPECT_LT(out.peak(0, 10), 0.2f * 0.5f);
    EXPECT_GT(out.peak(230, 400), 0.19f);
    EXPECT_LE(out.peak(0, out.left.size()), 0.2f + 1e-4f);

    // One wrap of the sawtooth per cycle: count the starts of the steep falls over one second.
    int wraps = 0;
    for (std::size_t i = 1000; i < 1000 + static_cast<std::size_t>(rate); ++i)
    {
        const bool falling = out.left[i] - out.left[i - 1] < -0.05f;
        const bool wasFalling = out.left[i - 1] - out.left[i - 2] < -0.05f;
        wraps += falling && !wasFalling;
    }
    EXPECT_NEAR(wraps, 440, 1);
}

TEST_F(DemoSynth, VelocityScalesTheLevel)
{
    render(synth, out, 512, one(noteOn(69, 64)));
    render(synth, out, 4096);
    DemoSynthProcessor loud;
    loud.prepareToPlay(rate, 512);
    Rendered full;
    render(loud, full, 512, one(noteOn(69, 127)));
    render(loud, full, 4096);
    EXPECT_FLOAT_EQ(out.peak(1024, out.left.size()), full.peak(1024, full.left.size()) * 64.0f / 127.0f);
}

TEST_F(DemoSynth, PressingAHeldNoteAgainRestartsItsOwnVoiceWithoutADip)
{
    render(synth, out, 512, one(noteOn(60)));
    render(synth, out, 4096);
    const std::size_t repressed = out.left.size();
    render(synth, out, 512, one(noteOn(60)));
    render(synth, out, 4096);

    EXPECT_EQ(soundingVoices(), 1);
    // Restarting from the current level keeps the note at full level; a second voice would add up.
    for (std::size_t window = repressed; window + 256 <= out.left.size(); window += 256)
        EXPECT_GT(out.peak(window, window + 256), 0.19f) << window;
    EXPECT_LE(out.peak(repressed, out.left.size()), 0.2f + 1e-4f);
}

TEST_F(DemoSynth, ANinthNoteStealsTheVoiceStartedLongestAgoAndWaitsOneSubBlock)
{
    // Voice v starts note 60 + v at sample 128 v; pressing 60 again makes voice 0 the newest.
    for (int v = 0; v < 8; ++v)
        render(synth, out, 128, one(noteOn(60 + v)));
    render(synth, out, 1024, one(noteOn(60)));
    ASSERT_EQ(soundingVoices(), 8);

    render(synth, out, 128, one(noteOn(90)));
    EXPECT_EQ(synth.voiceState(1).stage, Stage::idle); // faded out within 128 samples
    EXPECT_EQ(synth.queuedEvents(), 1);
    for (int v : { 0, 2, 3, 4, 5, 6, 7 })
        EXPECT_EQ(synth.voiceState(v).note, 60 + v);

    render(synth, out, 128);
    EXPECT_EQ(synth.voiceState(1).note, 90);
    EXPECT_EQ(synth.voiceState(1).stage, Stage::attack);
    EXPECT_EQ(synth.queuedEvents(), 0);
}

TEST_F(DemoSynth, ReleasingMessagesSilenceTheNoteOthersLeaveItSounding)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage message;
        bool releases;
    };
    const Case cases[] = {
        { "note off", juce::MidiMessage(0x80, 60, 64), true },
        { "note on at velocity 0", juce::MidiMessage(0x90, 60, 0), true },
        { "all notes off", juce::MidiMessage(0xB0, 123, 0), true },
        { "all sound off", juce::MidiMessage(0xB0, 120, 0), true },
        { "all notes off with value 1", juce::MidiMessage(0xB0, 123, 1), false },
        { "note off of another note", juce::MidiMessage(0x80, 61, 64), false },
        { "sustain pedal", juce::MidiMessage(0xB0, 64, 127), false },
        { "pitch bend", juce::MidiMessage::pitchWheel(1, 0), false },
    };
    for (const auto& c : cases)
    {
        DemoSynthProcessor synth;
        synth.prepareToPlay(rate, 512);
        Rendered rendered;
        render(synth, rendered, 512, one(noteOn(60)));
        render(synth, rendered, 512, one(c.message));
        render(synth, rendered, 2048);
        const auto tail = rendered.peak(rendered.left.size() - 512, rendered.left.size());
        if (c.releases)
        {
            EXPECT_EQ(tail, 0.0f) << c.what;
            EXPECT_EQ(synth.voiceState(0).stage, Stage::idle) << c.what;
        }
        else
            EXPECT_GT(tail, 0.19f) << c.what;
    }
}

TEST_F(DemoSynth, MidiTakesEffectAtTheStartOfItsSubBlock)
{
    render(synth, out, 512, one(noteOn(69), 200));
    for (int i = 0; i <= 128; ++i)
        ASSERT_EQ(out.left[static_cast<std::size_t>(i)], 0.0f) << i;
    EXPECT_NE(out.left[129], 0.0f);
}

TEST_F(DemoSynth, AnEmptyBlockKeepsItsEventsForTheNextBlock)
{
    render(synth, out, 0, one(noteOn(69)));
    EXPECT_EQ(synth.queuedEvents(), 1);
    EXPECT_EQ(soundingVoices(), 0);
    render(synth, out, 256);
    EXPECT_EQ(synth.queuedEvents(), 0);
    EXPECT_NE(out.left[1], 0.0f);
}

TEST_F(DemoSynth, TheMidiBufferComesBackAsItCame)
{
    juce::MidiBuffer midi;
    midi.addEvent(noteOn(60), 3);
    midi.addEvent(juce::MidiMessage::pitchWheel(2, 9000), 7);
    const juce::uint8 sysex[] = { 0x7E, 0x7F, 0x09, 0x01 };
    midi.addEvent(juce::MidiMessage::createSysExMessage(sysex, sizeof(sysex)), 9);
    midi.addEvent(juce::MidiMessage(0x80, 60, 0), 300);
    const juce::MidiBuffer before(midi);

    juce::AudioBuffer<float> buffer(2, 512);
    synth.processBlock(buffer, midi);

    ASSERT_EQ(midi.getNumEvents(), before.getNumEvents());
    auto a = before.cbegin();
    for (const auto event : midi)
    {
        const auto expected = *a++;
        EXPECT_EQ(event.samplePosition, expected.samplePosition);
        ASSERT_EQ(event.numBytes, expected.numBytes);
        EXPECT_TRUE(std::equal(event.data, event.data + event.numBytes, expected.data));
    }
}

TEST_F(DemoSynth, AFullQueueDropsItsOldestRecord)
{
    // 257 note-ons in an empty block: the first (note 0) is dropped, the rest wait.
    juce::MidiBuffer midi;
    for (int i = 0; i <= DemoSynthProcessor::queueCapacity; ++i)
        midi.addEvent(juce::MidiMessage(0x90, i % 128, 100), 0);
    render(synth, out, 0, midi);
    EXPECT_EQ(synth.queuedEvents(), DemoSynthProcessor::queueCapacity);
    render(synth, out, 128);
    EXPECT_EQ(synth.voiceState(0).note, 1);
}
