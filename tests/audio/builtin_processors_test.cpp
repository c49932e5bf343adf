#include "audio/custom_plugins.h"
#include "audio/demo_synth_processor.h"
#include "audio/id_processor.h"
#include "audio/metronome_processor.h"
#include "audio/transport.h"
#include "tests/support/environment.h"
#include "tests/support/offline_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::int32_t stringHash(const std::string& text)
{
    std::uint32_t h = 0;
    for (unsigned char c : text)
        h = 31u * h + c;
    return static_cast<std::int32_t>(h);
}

struct FixedPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct Click
{
    juce::int64 sample;
    int note;
    bool on;
    bool operator==(const Click&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Click& c)
{
    return out << (c.on ? "on " : "off ") << c.note << " @" << c.sample;
}

/// Runs the metronome over consecutive blocks while the transport plays.
struct MetronomeRun
{
    MetronomeRun(double bpm, int numerator, int denominator, double rate = 44100.0)
    {
        head.info.setIsPlaying(true);
        head.info.setBpm(bpm);
        head.info.setTimeSignature(juce::AudioPlayHead::TimeSignature { numerator, denominator });
        metronome.setPlayHead(&head);
        metronome.prepareToPlay(rate, block);
    }

    void run(juce::int64 samples, juce::int64 from = 0)
    {
        juce::AudioBuffer<float> buffer(2, block);
        for (juce::int64 start = from; start < from + samples; start += block)
        {
            head.info.setTimeInSamples(start);
            juce::MidiBuffer midi;
            metronome.processBlock(buffer, midi);
            for (const auto event : midi)
            {
                const auto message = event.getMessage();
                if (start + event.samplePosition < from + samples)
                    clicks.push_back({ start + event.samplePosition, message.getNoteNumber(), message.isNoteOn() });
            }
            for (int i = 0; i < block; ++i)
                audio.push_back(buffer.getSample(0, i));
        }
    }

    static constexpr int block = 512;
    FixedPlayHead head;
    Audio::MetronomeProcessor metronome;
    std::vector<Click> clicks;
    std::vector<float> audio;
};

/// The dominant frequency of a stretch of audio, from its rising zero crossings.
double crossingFrequency(const std::vector<float>& audio, std::size_t from, std::size_t length, double rate)
{
    std::vector<std::size_t> crossings;
    for (std::size_t i = from + 1; i < from + length; ++i)
        if (audio[i - 1] < 0.0f && audio[i] >= 0.0f)
            crossings.push_back(i);
    if (crossings.size() < 2)
        return 0.0;
    return static_cast<double>(crossings.size() - 1) * rate / static_cast<double>(crossings.back() - crossings.front());
}

} // namespace

TEST(BuiltinProcessors, DescribeThemselvesAsQvpPluginsByBrevant)
{
    struct Case
    {
        std::unique_ptr<juce::AudioPluginInstance> processor;
        const char* name;
        const char* category;
        int inputs;
        int outputs;
    };
    Case cases[] = {
        { std::make_unique<Audio::MetronomeProcessor>(), "Metronome", "Instrument", 0, 2 },
        { std::make_unique<Audio::DemoSynthProcessor>(), "Test Note", "Instrument", 0, 2 },
        { std::make_unique<Audio::IdProcessor>(), "None", "Any", 2, 2 },
    };
    for (auto& c : cases)
    {
        juce::PluginDescription d;
        d.fileOrIdentifier = "kept";
        d.hasSharedContainer = true;
        c.processor->fillInPluginDescription(d);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.descriptiveName, c.name);
        EXPECT_EQ(d.uniqueId, stringHash(c.name)) << c.name;
        EXPECT_EQ(d.category, c.category);
        EXPECT_EQ(d.pluginFormatName, "QVP");
        EXPECT_EQ(d.manufacturerName, "Brevant");
        EXPECT_EQ(d.version, "1.0");
        EXPECT_TRUE(d.isInstrument);
        EXPECT_EQ(d.numInputChannels, c.inputs) << c.name;
        EXPECT_EQ(d.numOutputChannels, c.outputs) << c.name;
        EXPECT_EQ(d.fileOrIdentifier, "kept");
        EXPECT_TRUE(d.hasSharedContainer);
    }
}

TEST(BuiltinProcessors, AnswerTheHostsQueriesAlike)
{
    struct Case
    {
        std::unique_ptr<juce::AudioPluginInstance> processor;
        const char* name;
        int parameters;
        bool producesMidi;
    };
    Case cases[] = {
        { std::make_unique<Audio::MetronomeProcessor>(), "MetronomeProcessor", 4, false },
        { std::make_unique<Audio::DemoSynthProcessor>(), "Test Note", 4, false },
        { std::make_unique<Audio::IdProcessor>(), "IdProcessor", 0, true },
    };
    for (auto& c : cases)
    {
        auto& p = *c.processor;
        EXPECT_EQ(p.getName(), c.name);
        EXPECT_TRUE(p.acceptsMidi());
        EXPECT_EQ(p.producesMidi(), c.producesMidi) << c.name;
        EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
        EXPECT_FALSE(p.hasEditor());
        EXPECT_EQ(p.createEditor(), nullptr);
        EXPECT_EQ(p.getNumPrograms(), 0);
        EXPECT_EQ(p.getCurrentProgram(), 0);

        ASSERT_EQ(p.getParameters().size(), c.parameters) << c.name;
        for (auto* parameter : p.getParameters())
        {
            parameter->setValue(0.7f);
            EXPECT_EQ(parameter->getValue(), 0.0f);
            EXPECT_EQ(parameter->getName(100), "");
            EXPECT_EQ(parameter->getText(0.5f, 100), "");
        }

        juce::MemoryBlock state;
        p.getStateInformation(state);
        EXPECT_EQ(state.getSize(), 0u);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wdeprecated-declarations")
        EXPECT_EQ(p.getInputChannelName(0), "1");
        EXPECT_EQ(p.getOutputChannelName(1), "2");
        EXPECT_TRUE(p.isOutputChannelStereoPair(1));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }
}

TEST(BuiltinProcessors, PluginIndexNamesKnownPluginsAndBuiltins)
{
    Audio::CustomPlugins builtins;
    juce::KnownPluginList known;
    juce::PluginDescription scanned;
    scanned.name = "Scanned";
    scanned.pluginFormatName = "VST3";
    scanned.fileOrIdentifier = "/usr/lib/vst3/Scanned.vst3";
    known.addType(scanned);

    EXPECT_EQ(builtins.describe(-1, known)->name, "Metronome");
    EXPECT_EQ(builtins.describe(-2, known)->name, "Test Note");
    EXPECT_FALSE(builtins.describe(-3, known).has_value());
    EXPECT_EQ(builtins.describe(0, known)->name, "Scanned");
    EXPECT_FALSE(builtins.describe(1, known).has_value());

    EXPECT_EQ(builtins.createPluginInstance("Metronome")->getName(), "MetronomeProcessor");
    EXPECT_EQ(builtins.createPluginInstance("Test Note")->getName(), "Test Note");
    EXPECT_EQ(builtins.createPluginInstance("metronome"), nullptr);
    EXPECT_EQ(builtins.createPluginInstance("None"), nullptr);
}

TEST(BuiltinProcessors, ThePassThroughLeavesAudioAndMidiAsTheyCame)
{
    Audio::IdProcessor id;
    id.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::Random random(7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            buffer.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    const juce::AudioBuffer<float> before(buffer);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage(0x90, 60, 100), 5);
    midi.addEvent(juce::MidiMessage(0xB0, 7, 90), 40);

    id.processBlock(buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(buffer.getSample(c, i), before.getSample(c, i));
    ASSERT_EQ(midi.getNumEvents(), 2);
    EXPECT_EQ((*midi.cbegin()).samplePosition, 5);
    EXPECT_EQ((*midi.cbegin()).getMessage().getNoteNumber(), 60);
}

TEST(Metronome, ClicksOnTheTicksOfTheBarAndEndsThemAnEighthOfABeatLater)
{
    // 120 bpm at 44.1 kHz: a beat is 22050 samples, an eighth of a beat 2756.25.
    MetronomeRun run(120.0, 4, 4);
    run.run(5 * 22050);
    std::vector<Click> expected;
    for (int beat = 0; beat < 5; ++beat)
    {
        expected.push_back({ beat * 22050, beat % 4 == 0 ? 31 : 37, true });
        expected.push_back({ beat * 22050 + 2756, 37, false });
        expected.push_back({ beat * 22050 + 2756, 31, false });
    }
    EXPECT_EQ(run.clicks, expected);
}

TEST(Metronome, MarksTheFirstTickOfEveryBarWhateverTheMetre)
{
    struct Case
    {
        int numerator;
        int denominator;
        juce::int64 tickSamples;
        std::vector<int> lowTicks;
        bool noteOffs;
    };
    const Case cases[] = {
        { 3, 4, 22050, { 0, 3, 6 }, true },
        { 7, 4, 22050, { 0, 7 }, true },
        // Eighths: a tick every half beat and no note-off ever; each click rings out.
        { 6, 8, 11025, { 0, 6 }, false },
    };
    for (const auto& c : cases)
    {
        MetronomeRun run(120.0, c.numerator, c.denominator);
        run.run(9 * c.tickSamples);
        std::vector<Click> ons;
        bool anyOff = false;
        for (const auto& click : run.clicks)
        {
            if (click.on)
                ons.push_back(click);
            anyOff = anyOff || !click.on;
        }
        ASSERT_EQ(ons.size(), 9u) << c.numerator << "/" << c.denominator;
        for (int tick = 0; tick < 9; ++tick)
        {
            const bool low = std::find(c.lowTicks.begin(), c.lowTicks.end(), tick) != c.lowTicks.end();
            EXPECT_EQ(ons[std::size_t(tick)], (Click { tick * c.tickSamples, low ? 31 : 37, true }))
                << c.numerator << "/" << c.denominator;
        }
        EXPECT_EQ(anyOff, c.noteOffs);
    }
}

TEST(Metronome, PlaysTheBarClickAndTheBeatClickFromTheirOwnSamples)
{
    MetronomeRun run(120.0, 4, 4);
    run.run(2 * 22050);
    const auto peak = [&](std::size_t from, std::size_t n) {
        float p = 0.0f;
        for (std::size_t i = from; i < from + n; ++i)
            p = std::max(p, std::abs(run.audio[i]));
        return p;
    };
    // Audible and not clipping, and silent again before the next beat.
    EXPECT_GT(peak(0, 2000), 0.3f);
    EXPECT_LE(peak(0, 2000), 1.0f);
    EXPECT_EQ(peak(12000, 8000), 0.0f);
    EXPECT_GT(peak(22050, 2000), 0.3f);
    // The bar click sounds "MetronomeUp" at its own pitch; the beat click sounds
    // "Metronome" a semitone above its root.
    EXPECT_NEAR(crossingFrequency(run.audio, 0, 1500, 44100.0), 1760.0, 40.0);
    EXPECT_NEAR(crossingFrequency(run.audio, 22050, 1500, 44100.0), 1318.5, 40.0);
}

TEST(Metronome, IsSilentAndSendsNothingUnlessTheTransportRuns)
{
    MetronomeRun run(120.0, 4, 4);
    run.head.info.setIsPlaying(false);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.applyGain(0.0f);
    buffer.setSample(0, 3, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage(0x90, 31, 127), 0);
    run.head.info.setTimeInSamples(0);
    run.metronome.processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty());
    EXPECT_EQ(buffer.getMagnitude(0, 512), 0.0f);

    // Recording counts as running.
    run.head.info.setIsRecording(true);
    run.run(512);
    EXPECT_FALSE(run.clicks.empty());
}

TEST(Metronome, AMissingSampleGivesASilentClickNotAFailure)
{
    const auto empty = vyr::test::fresh_folder("no-resources");
    const std::string previous = std::getenv("VYR_RESOURCES") != nullptr ? std::getenv("VYR_RESOURCES") : "";
    ::setenv("VYR_RESOURCES", empty.c_str(), 1);
    std::unique_ptr<MetronomeRun> run;
    EXPECT_NO_THROW(run = std::make_unique<MetronomeRun>(120.0, 4, 4));
    ::setenv("VYR_RESOURCES", previous.c_str(), 1);
    ASSERT_NE(run, nullptr);

    run->run(22050 + 512);
    EXPECT_EQ(run->clicks.size(), 4u); // two note-ons and the note-offs of the first

    EXPECT_EQ(*std::max_element(run->audio.begin(), run->audio.end()), 0.0f);
}

TEST(Metronome, FollowsTheSongTransportsPlayHead)
{
    vyr::test::offline_engine engine(44100.0);
    Audio::Transport transport(static_cast<Application::Document*>(nullptr), engine);
    Audio::MetronomeProcessor metronome;
    metronome.setPlayHead(&Audio::Transport::playHead);
    metronome.prepareToPlay(44100.0, 512);

    // What the device callback does each block: snapshot the state and the
    // tempo, then advance the position once the block has run.
    transport.bpmSnapshot = 90.0;
    transport.stateSnapshot = Audio::TransportState::Playing;
    std::vector<juce::int64> ticks;
    juce::AudioBuffer<float> buffer(2, 512);
    for (juce::int64 start = 0; start + 512 <= 3 * 29400; start += 512)
    {
        transport.position = start;
        juce::MidiBuffer midi;
        metronome.processBlock(buffer, midi);
        for (const auto event : midi)
            if (event.getMessage().isNoteOn())
                ticks.push_back(start + event.samplePosition);
    }
    // 90 bpm at 44.1 kHz: a beat every 29400 samples.
    EXPECT_EQ(ticks, (std::vector<juce::int64> { 0, 29400, 58800 }));

    transport.stateSnapshot = Audio::TransportState::Stopped;
    juce::MidiBuffer midi;
    metronome.processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty());
}
