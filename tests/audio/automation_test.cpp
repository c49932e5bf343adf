// Command and control tracks through the device callback: curves driving a
// strip and the tempo, learned controllers mapped onto ranges, command
// triggers on the beat grid, one-shot jumps from command regions, and the
// values put back when a region ends.
#include "audio/automation_track_processor.h"
#include "audio/channel_strip_processor.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "model/automation_region.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

namespace {

using Audio::ChannelStripProcessor;
using Audio::TransportCommand;
using Score::Automation::Destination;
using Score::Region;

constexpr double rate = 44100.0;
constexpr int n = 256;

class Automation : public testing::Test
{
protected:
    Automation() : target(s.song->create_track(Audio::Track::audio)) { s.song->endBeats = 100000.0; }

    double beat() { return s.transport().positionInBeats(); }
    void runTo(double until, int limit = 20000)
    {
        for (int i = 0; i < limit && beat() < until; ++i)
        {
            feed();
            s.block(n);
        }
    }
    void start(double from)
    {
        s.transport().position = static_cast<std::int64_t>(from * rate / 2.0);
        s.post(TransportCommand::Play);
        s.block(n);
    }

    Audio::Track& automationTrack(Audio::Track::Type type)
    {
        auto& track = s.song->create_track(type);
        processor = static_cast<Audio::AutomationTrackProcessor*>(track.processor());
        return track;
    }

    std::shared_ptr<Score::Automation::Region> region(Audio::Track& track, double begin, double end, Region::Type type,
                                                      std::vector<Destination> destinations)
    {
        auto made = std::static_pointer_cast<Score::Automation::Region>(
            Region::make_region(&track.regions, { begin, end }, type, {}, 0.0, true, false, false, 0));
        made->destinations(std::move(destinations));
        Score::RegionSequence::Locker(track.regions).push_back(made);
        return made;
    }

    Destination volume(float value = 0.0f, float min = 0.0f, float max = 1.0f)
    {
        return { Destination::Parameter, &target, target.strip(), ChannelStripProcessor::volumeParameter, value, min, max };
    }
    Destination transportParameter(int arg, float value = 0.0f)
    {
        return { Destination::Parameter, s.song.get(), s.transport().processor, arg, value, 0.0f, 1.0f };
    }
    float volumeNow() { return target.strip()->parameter(ChannelStripProcessor::volumeParameter); }

    /// A hardware MIDI input whose next blocks carry `messages`.
    Audio::Terminal& keys()
    {
        if (keys_ == nullptr)
        {
            auto terminal = std::make_unique<Audio::Terminal>(Application::Object::genRandomId(), "Knobs",
                                                              s.patchbay.midiInputs, 0, Audio::Terminal::midi, true,
                                                              std::vector<int> { Audio::midiPin }, 0, s.context);
            keys_ = &s.patchbay.midiInputs.adopt(std::move(terminal));
            keys_->inlineName = Midi::hardware_input_t::pack("Knobs");
        }
        return *keys_;
    }
    /// Sends one message on the next block only.
    void send(const Midi::Message& message) { next_.push_back(message); }

    vyr::test::offline_song s { rate, n };
    Audio::Track& target;
    Audio::AutomationTrackProcessor* processor = nullptr;

private:
    void feed()
    {
        if (keys_ == nullptr)
            return;
        keys_->events.clear();
        for (const auto& message : next_)
            keys_->events.push_back({ keys_->inlineName, 1, message });
        next_.clear();
    }

    Audio::Terminal* keys_ = nullptr;
    std::vector<Midi::Message> next_;
};

TEST_F(Automation, ACurveDrivesAStripAndTheTempoAndTheirValuesReturnAtItsEnd)
{
    ASSERT_NE(s.transport().processor, nullptr);
    auto& control = automationTrack(Audio::Track::control);
    auto curve = region(control, 4.0, 8.0, Region::AutomationScript, { volume(), transportParameter(0) });
    Score::Automation::CurveSegment low { 0.0, 2.0, 0.25f, 0.5f, 0.0f, 0.25f };
    Score::Automation::CurveSegment high { 2.0, 4.0, 0.75f, 0.5f, 0.0f, 0.75f };
    curve->curve({ low, high });
    const float before = volumeNow();
    start(3.0);
    runTo(5.0);
    EXPECT_NEAR(volumeNow(), 0.25f, 1e-3f);
    EXPECT_EQ(s.transport().bpm.load(), 103.0); // round(0.25 × 170 + 60)
    runTo(7.0);
    EXPECT_NEAR(volumeNow(), 0.75f, 1e-3f);
    EXPECT_EQ(s.transport().bpm.load(), 188.0);
    runTo(8.5);
    EXPECT_NEAR(volumeNow(), before, 1e-3f);
    EXPECT_NEAR(s.transport().bpm.load(), 120.0, 1e-3);
}

TEST_F(Automation, ALearnedControllerSetsItsRangeOnControlTracksAndZeroIsIgnoredOnCommandTracks)
{
    struct Case { Audio::Track::Type type; int value; float expected; };
    const float untouched = volumeNow();
    for (const auto c : { Case { Audio::Track::control, 127, 0.8f }, Case { Audio::Track::control, 0, 0.2f },
                          Case { Audio::Track::control, 64, 0.2f + 0.504f * 0.6f },
                          Case { Audio::Track::command, 0, untouched } })
    {
        target.strip()->setParameterValue(ChannelStripProcessor::volumeParameter, untouched);
        auto& track = automationTrack(c.type);
        region(track, 0.0, 1000.0, Region::AutomationCapture, { volume(0.6f, 0.2f, 0.8f) })->revertDestOnExit = false;
        processor->learn({ &keys(), Midi::Message::inline_message(0xB0, 7, 0) });
        start(1.0);
        runTo(1.2);
        send(Midi::Message::inline_message(0xB0, 7, static_cast<std::uint8_t>(c.value)));
        runTo(1.4);
        EXPECT_NEAR(volumeNow(), c.expected, 1e-4f) << c.type << " " << c.value;
        s.post(TransportCommand::Stop);
        s.blocks(3);
        s.song->removeTrack(track);
    }
}

TEST_F(Automation, CommandTriggersWaitForTheGridAndOneOnAGridPointFires)
{
    auto& command = automationTrack(Audio::Track::command);
    auto trigger = region(command, 0.0, 1000.0, Region::AutomationCapture, { volume(0.1f) });
    trigger->triggerTime = Audio::AutomationTrackProcessor::beat;
    trigger->revertDestOnExit = false;
    processor->learn({ &keys(), Midi::Message::inline_message(0x90, 36, 0) });
    const float untouched = volumeNow();

    start(5.0);
    runTo(5.2);
    send(Midi::Message::inline_message(0x90, 36, 100));
    runTo(5.9);
    EXPECT_FLOAT_EQ(volumeNow(), untouched); // waits for beat 6
    runTo(6.01);
    EXPECT_NEAR(volumeNow(), 0.1f, 1e-4f);

    // Pressed in a block whose commands start exactly on beat 8 (they run one
    // block ahead of the audio): it fires, and the region takes the next press too.
    target.strip()->setParameterValue(ChannelStripProcessor::volumeParameter, untouched);
    s.transport().position = static_cast<std::int64_t>(8.0 * rate / 2.0) - n;
    send(Midi::Message::inline_message(0x90, 36, 100));
    runTo(8.0);
    ASSERT_DOUBLE_EQ(beat(), 8.0);
    EXPECT_NEAR(volumeNow(), 0.1f, 1e-4f);
    target.strip()->setParameterValue(ChannelStripProcessor::volumeParameter, untouched);
    send(Midi::Message::inline_message(0x90, 36, 100));
    runTo(9.05);
    EXPECT_NEAR(volumeNow(), 0.1f, 1e-4f);
}

TEST_F(Automation, APositionOnACommandRegionJumpsOnceAtItsEnd)
{
    auto& command = automationTrack(Audio::Track::command);
    // Bar 2 is beat 4: the region loops back to its start when it reaches its end.
    region(command, 4.0, 8.0, Region::AutomationScript, { transportParameter(2, 2.0f) })->revertDestOnExit = false;
    start(3.0);
    runTo(6.0);
    EXPECT_GE(beat(), 6.0); // playing on through the region, not held at its start
    double lowest = 1e9;
    for (int i = 0; i < 400; ++i)
    {
        s.block(n);
        if (beat() > 7.0)
            lowest = 1e9;
        lowest = std::min(lowest, beat());
    }
    EXPECT_LT(lowest, 4.5); // back at the region's start after its end
    EXPECT_LE(s.transport().positionInBeats(), 8.0);
}

} // namespace

namespace {

TEST_F(Automation, TheFilterIsSavedLoadedAndFollowsItsInputAcrossADeviceChange)
{
    automationTrack(Audio::Track::control);
    processor->learn({ &keys(), Midi::Message::inline_message(0xB1, 74, 0) });
    processor->learn({ std::string("Gone"), Midi::Message::inline_message(0x90, 60, 0) });
    juce::MemoryBlock blob;
    processor->getStateInformation(blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(blob.getData(), static_cast<int>(blob.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto* entry = xml->getChildByName("filter")->getChildElement(0);
    EXPECT_EQ(entry->getStringAttribute("terminalName"), "Knobs");
    EXPECT_EQ(entry->getIntAttribute("message"), 0x03004AB1); // status, data, data, length, little-endian

    auto& other = static_cast<Audio::AutomationTrackProcessor&>(*s.song->create_track(Audio::Track::command).processor());
    other.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    other.setStateInformation(blob.getData(), static_cast<int>(blob.getSize())); // loading twice doubles the entries
    const auto loaded = other.filter();
    ASSERT_EQ(loaded.size(), 4u);
    EXPECT_EQ(std::get<Audio::Terminal*>(loaded[0].terminal), &keys());
    EXPECT_EQ(loaded[0].message, Midi::Message::inline_message(0xB1, 74, 0));
    EXPECT_EQ(std::get<std::string>(loaded[1].terminal), "Gone");
    const std::uint8_t junk[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    other.setStateInformation(junk, sizeof junk);
    EXPECT_EQ(other.filter().size(), 4u);

    // Across a device change the entries keep the input's name and find the new input of that name.
    other.apply_audio_changes_begin();
    EXPECT_EQ(std::get<std::string>(other.filter()[0].terminal), "Knobs");
    other.apply_audio_changes_end();
    EXPECT_EQ(std::get<Audio::Terminal*>(other.filter()[0].terminal), &keys());
    EXPECT_EQ(std::get<std::string>(other.filter()[1].terminal), "Gone");
}

} // namespace
