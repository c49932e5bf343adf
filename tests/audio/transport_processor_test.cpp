// The transport as a processor with seven parameters: the values, texts and
// effects of each, what the song's view is shown afterwards, and the beat flash.
#include "audio/transport_parameters.h"
#include "audio/transport_processor.h"
#include "audio/transport_surface.h"
#include "audio/visual_metronome_flash.h"
#include "model/realtime_thread.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Audio::TransportCommand;
using Audio::TransportProcessor;
using Audio::TransportState;

/// Records what the parameters show on the view.
class RecordingSurface final : public Audio::TransportSurface
{
public:
    void show_play(bool on) override { calls.push_back(std::string("play ") + (on ? "on" : "off")); }
    void show_record(bool on) override { calls.push_back(std::string("record ") + (on ? "on" : "off")); }
    void show_visual_metronome(bool on) override { calls.push_back(std::string("metronome ") + (on ? "on" : "off")); }
    void show_time_signature(int numerator, int denominator) override
    {
        calls.push_back("signature " + std::to_string(numerator) + "/" + std::to_string(denominator));
    }
    void move_caret(double beats) override { calls.push_back("caret " + std::to_string(beats)); }

    std::vector<std::string> calls;
};

class TransportParameters : public testing::Test
{
protected:
    TransportParameters()
    {
        processor.attach_surface(&surface);
        Audio::VisualMetronomeFlash::take();
    }
    ~TransportParameters() override { processor.attach_surface(nullptr); }

    juce::AudioProcessorParameter& parameter(int index) { return *processor.getParameters()[index]; }
    /// What the view was shown, once the main thread has run the parameters' tasks.
    std::vector<std::string> shown()
    {
        vyr::test::run_main_loop_for(std::chrono::milliseconds(20));
        return std::exchange(surface.calls, {});
    }
    /// Drains the ring and tells whether it held anything.
    bool drainsSomething()
    {
        const auto before = t.state.load();
        t.state = TransportState::Recording; // every command kind changes something from here
        const int take = t.nextTake.load();
        t.processCommands();
        const bool changed = t.state.load() != TransportState::Recording || t.nextTake.load() != take;
        t.state = before;
        return changed;
    }

    vyr::test::offline_song s { 44100.0 };
    Audio::Transport& t = s.transport();
    TransportProcessor& processor = *dynamic_cast<TransportProcessor*>(t.processor);
    RecordingSurface surface;
};

TEST_F(TransportParameters, AreTheSevenInTheirOrderWithNamesLabelsAndSteps)
{
    struct Case { const char* name; const char* label; int steps; float defaultValue; };
    const std::vector<Case> cases { { "Tempo", "bpm", juce::AudioProcessor::getDefaultNumParameterSteps(), 60.0f / 170.0f },
                                    { "Panic", "", 1, 0.0f },
                                    { "Position", "bars", juce::AudioProcessor::getDefaultNumParameterSteps(), 1.0f },
                                    { "Play", "", 2, 0.0f },
                                    { "Record", "", 2, 0.0f },
                                    { "Time Signature", "", 24, 0.125f },
                                    { "Visual Metronome", "", 2, 0.0f } };
    ASSERT_EQ(processor.getParameters().size(), 7);
    for (int i = 0; i < 7; ++i)
    {
        auto& p = parameter(i);
        EXPECT_EQ(p.getName(3), cases[static_cast<std::size_t>(i)].name); // whole, whatever length is asked
        EXPECT_EQ(p.getLabel(), cases[static_cast<std::size_t>(i)].label);
        EXPECT_EQ(p.getNumSteps(), cases[static_cast<std::size_t>(i)].steps);
        EXPECT_FLOAT_EQ(p.getDefaultValue(), cases[static_cast<std::size_t>(i)].defaultValue);
        EXPECT_TRUE(p.isAutomatable());
        EXPECT_FALSE(p.isMetaParameter());
    }
    juce::PluginDescription description;
    processor.fillInPluginDescription(description);
    EXPECT_EQ(description.name, "Transport");
    EXPECT_EQ(description.category, "Transport");
    EXPECT_EQ(description.pluginFormatName, "QVP");
    EXPECT_EQ(description.manufacturerName, "Brevant");
    EXPECT_EQ(description.uniqueId, juce::String("Transport").hashCode());
    EXPECT_EQ(processor.getName(), "TransportProcessor");
    EXPECT_FALSE(processor.producesMidi());
}

TEST_F(TransportParameters, TempoIsTheValueTimes170AboveSixtyAndKeepsTheBeat)
{
    struct Case { float value; double bpm; };
    for (const auto& c : { Case { 0.5f, 145.0 }, Case { 0.0f, 60.0 }, Case { 1.0f, 230.0 }, Case { 60.0f / 170.0f, 120.0 },
                           Case { 3.0f, 230.0 }, Case { -2.0f, 60.0 } })
    {
        t.bpm = 120.0;
        t.position = 88200; // beat 4
        parameter(TransportProcessor::tempo).setValue(c.value);
        EXPECT_EQ(t.bpm.load(), c.bpm) << c.value;
        EXPECT_NEAR(t.positionInBeats(), 4.0, 1e-4) << c.value;
    }
    t.bpm = 120.0;
    auto& tempo = parameter(TransportProcessor::tempo);
    EXPECT_FLOAT_EQ(tempo.getValue(), 60.0f / 170.0f);
    EXPECT_EQ(tempo.getText(60.0f / 170.0f, 16), "120 bpm");
    EXPECT_FLOAT_EQ(tempo.getValueForText("145 bpm"), 0.5f);
    EXPECT_FLOAT_EQ(tempo.getValueForText("  "), 60.0f / 170.0f);
    EXPECT_FLOAT_EQ(tempo.getValueForText("fast"), -60.0f / 170.0f);
    EXPECT_FALSE(drainsSomething()); // tempo is written directly
}

TEST_F(TransportParameters, PositionCountsBarsAndMovesTheCaret)
{
    struct Case { int numerator; int denominator; float bars; double beats; };
    for (const auto& c : { Case { 4, 4, 3.0f, 8.0 }, Case { 6, 8, 3.0f, 6.0 }, Case { 7, 8, 1.0f, 0.0 } })
    {
        s.song->numerator = c.numerator;
        s.song->denominator = c.denominator;
        const int changes = t.positionChangeCount.load();
        parameter(TransportProcessor::positionParameter).setValue(c.bars);
        EXPECT_DOUBLE_EQ(t.positionInBeats(), c.beats) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(t.positionChangeCount.load(), changes + 1);
        EXPECT_FLOAT_EQ(parameter(TransportProcessor::positionParameter).getValue(), c.bars);
        EXPECT_EQ(shown(), (std::vector<std::string> { "caret " + std::to_string(c.beats) }));
    }
    s.song->numerator = 4;
    s.song->denominator = 4;
    parameter(TransportProcessor::positionParameter).setValue(3.0f);
    EXPECT_EQ(t.position.load(), 176400);
    auto& position = parameter(TransportProcessor::positionParameter);
    EXPECT_FLOAT_EQ(position.getValueForText("4"), 2.0f); // the text counts beats
    EXPECT_FLOAT_EQ(position.getValueForText(""), 1.25f);
    EXPECT_EQ(position.getText(2.5f, 8), "2.5");

    const int take = t.nextTake.load();
    t.state = TransportState::Recording;
    position.setValue(2.0f);
    EXPECT_EQ(t.nextTake.load(), take + 1); // a jump while recording is a new take
}

TEST_F(TransportParameters, PlayAndRecordPostThroughTheRingAndShowTheirToggles)
{
    auto& play = parameter(TransportProcessor::playParameter);
    auto& record = parameter(TransportProcessor::recordParameter);

    t.state = TransportState::Playing;
    play.setValue(1.0f);
    EXPECT_FALSE(drainsSomething()); // already playing: nothing posted
    EXPECT_EQ(shown(), (std::vector<std::string> { "play on" }));

    t.state = TransportState::Stopped;
    play.setValue(0.0f);
    ASSERT_TRUE(t.postCommand(TransportCommand::Play)); // a Stop is posted even while stopped, before this Play
    t.processCommands();
    EXPECT_EQ(t.state.load(), TransportState::Playing);
    EXPECT_EQ(shown(), (std::vector<std::string> { "play off" }));

    t.panic = 1;
    record.setValue(1.0f);
    EXPECT_EQ(t.panic.load(), 0);
    t.processCommands();
    EXPECT_EQ(t.state.load(), TransportState::Recording);
    record.setValue(0.0f);
    t.processCommands();
    EXPECT_EQ(t.state.load(), TransportState::Stopped);
    EXPECT_EQ(shown(), (std::vector<std::string> { "record on", "record off" }));

    t.stateSnapshot = TransportState::Recording;
    EXPECT_EQ(play.getValue(), 1.0f);
    EXPECT_EQ(record.getValue(), 1.0f);
    t.stateSnapshot = TransportState::Playing;
    EXPECT_EQ(record.getValue(), 0.0f);

    struct Text { const char* text; float play; float record; };
    for (const auto& c : { Text { "on", 1, 1 }, Text { "PLAY", 1, 0 }, Text { "Record", 0, 1 }, Text { "stop", 0, 0 },
                           Text { "off", 0, 0 }, Text { "0.5", 0.5f, 0.5f }, Text { "maybe", 0, 0 } })
    {
        EXPECT_FLOAT_EQ(play.getValueForText(c.text), c.play) << c.text;
        EXPECT_FLOAT_EQ(record.getValueForText(c.text), c.record) << c.text;
    }
    EXPECT_EQ(play.getText(1.0f, 8), "Play");
    EXPECT_EQ(record.getText(0.0f, 8), "Stop");
}

TEST_F(TransportParameters, ChangesFromTheAudioThreadShareOneTaskPerKindShowingTheLatest)
{
    auto& play = parameter(TransportProcessor::playParameter);
    auto& signature = parameter(TransportProcessor::timeSignature);
    const auto fromTheAudioThread = [&](const std::function<void()>& f) {
        std::thread audio([&] {
            const Utility::RealtimeScope realtime;
            f();
        });
        audio.join();
    };
    // A command track may set a parameter in every block.
    fromTheAudioThread([&] {
        for (const float value : { 1.0f, 0.0f, 1.0f })
            play.setValue(value);
        signature.setValue(17.0f / 24.0f);
        signature.setValue(18.0f / 24.0f);
    });
    EXPECT_EQ(shown(), (std::vector<std::string> { "play on", "signature 7/8" }));
    fromTheAudioThread([&] { play.setValue(0.0f); });
    EXPECT_EQ(shown(), (std::vector<std::string> { "play off" })); // the kind is free again once shown
}

TEST_F(TransportParameters, PanicAsksWhateverTheValue)
{
    auto& panic = parameter(TransportProcessor::panicParameter);
    panic.setValue(0.0f);
    EXPECT_EQ(t.panic.load(), 1);
    EXPECT_EQ(panic.getValue(), 0.0f);
    EXPECT_EQ(panic.getText(1.0f, 8), "Play panic clips");
    EXPECT_FLOAT_EQ(panic.getValueForText("0.75 please"), 0.75f);
}

TEST_F(TransportParameters, TimeSignatureSpansTwentyFourStepsOfQuartersThenEighths)
{
    struct Case { float value; int numerator; int denominator; const char* text; };
    auto& signature = parameter(TransportProcessor::timeSignature);
    for (const auto& c : { Case { 0.5f, 1, 8, "1/8" }, Case { 11.0f / 24.0f, 12, 4, "12/4" }, Case { 1.0f, 13, 8, "13/8" },
                           Case { 0.125f, 4, 4, "4/4" }, Case { 18.0f / 24.0f, 7, 8, "7/8" }, Case { -1.0f, 1, 4, "1/4" } })
    {
        signature.setValue(c.value);
        EXPECT_EQ(s.song->numerator.load(), c.numerator) << c.value;
        EXPECT_EQ(s.song->denominator.load(), c.denominator) << c.value;
        EXPECT_EQ(signature.getText(c.value, 8), c.text);
        EXPECT_EQ(shown(), (std::vector<std::string> { std::string("signature ") + c.text }));
    }
    EXPECT_FLOAT_EQ(signature.getValueForText("7/8"), 18.0f / 24.0f);
    EXPECT_FLOAT_EQ(signature.getValueForText("3/4"), 2.0f / 24.0f);
    EXPECT_FLOAT_EQ(signature.getValueForText("7-8"), 0.125f);
    EXPECT_FLOAT_EQ(signature.getValueForText("waltz"), 0.125f);
}

TEST_F(TransportParameters, TheVisualMetronomeFlashesOnTheBeatsWhilePlaying)
{
    auto& metronome = parameter(TransportProcessor::visualMetronomeParameter);
    metronome.setValue(1.0f);
    EXPECT_TRUE(t.visualMetronome.load());
    EXPECT_EQ(metronome.getValue(), 1.0f);
    EXPECT_EQ(shown(), (std::vector<std::string> { "metronome on" }));
    EXPECT_FLOAT_EQ(metronome.getValueForText("Play"), 1.0f);
    EXPECT_EQ(metronome.getText(0.0f, 8), "Off");

    processor.setPlayHead(&Audio::Transport::playHead);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;

    // Stopped: the block comes back as it came, and nothing flashes.
    audio.clear();
    audio.setSample(0, 3, 0.5f);
    t.stateSnapshot = TransportState::Stopped;
    t.position = 0;
    processor.processBlock(audio, midi);
    EXPECT_EQ(audio.getSample(0, 3), 0.5f);
    EXPECT_FALSE(Audio::VisualMetronomeFlash::take());

    struct Case { std::int64_t position; int denominator; bool flash; };
    // At 120 bpm and 44100 Hz a beat is 22050 samples; in x/8 the flash falls on every eighth.
    for (const auto& c : { Case { 0, 4, true }, Case { 1000, 4, false }, Case { 22050 - 511, 4, true },
                           Case { 22050 - 512, 4, false }, Case { 11025 - 100, 8, true }, Case { 11025 - 100, 4, false } })
    {
        t.stateSnapshot = TransportState::Playing;
        t.position = c.position;
        s.song->denominator = c.denominator;
        audio.setSample(0, 3, 0.5f);
        processor.processBlock(audio, midi);
        EXPECT_EQ(Audio::VisualMetronomeFlash::take(), c.flash) << c.position << " in x/" << c.denominator;
        EXPECT_EQ(audio.getSample(0, 3), 0.0f);
    }

    metronome.setValue(0.0f);
    t.position = 0;
    processor.processBlock(audio, midi);
    EXPECT_FALSE(Audio::VisualMetronomeFlash::take());
}

TEST_F(TransportParameters, ChangesAfterTheViewHasGoneAreShownNowhere)
{
    processor.attach_surface(nullptr);
    parameter(TransportProcessor::playParameter).setValue(1.0f);
    EXPECT_TRUE(shown().empty());
}

} // namespace
