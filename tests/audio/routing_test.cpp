// The routing the tracks stand on: strips, cables through their gain nodes,
// the mixer's bookkeeping, and a track's input reaching the master output.
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

namespace {

using Audio::ChannelStripProcessor;
using Audio::Track;

TEST(Strip, VolumeIsLinearInDecibelsFromSilenceToPlusTwenty)
{
    Audio::Sequencer sequencer;
    ChannelStripProcessor strip(Audio::CableType::stereo, sequencer);
    struct Case { float value; float gain; float readBack; };
    for (const auto& c : { Case { 5.0f / 7.0f, 1.0f, 5.0f / 7.0f }, Case { 1.0f, 10.0f, 1.0f }, Case { 0.003f, 0.0f, 0.0f },
                           Case { 1.5f, 10.0f, 1.0f }, Case { 1.0f / 140.0f, 0.00334965f, 1.0f / 140.0f } })
    {
        strip.setParameterValue(ChannelStripProcessor::volumeParameter, c.value);
        EXPECT_NEAR(strip.volume.load(), c.gain, c.gain * 1e-5f) << c.value;
        EXPECT_NEAR(strip.parameter(ChannelStripProcessor::volumeParameter), c.readBack, 1e-6f) << c.value;
    }
    EXPECT_EQ(strip.getParameters()[1]->getName(16), "Volume");
    EXPECT_EQ(strip.getParameters()[1]->getText(5.0f / 7.0f, 16), "0.0dB");
}

TEST(Strip, PanIsLinearAndDoublesAHardSide)
{
    Audio::Sequencer sequencer;
    ChannelStripProcessor strip(Audio::CableType::stereo, sequencer);
    strip.setPlayConfigDetails(2, 2, 44100.0, 64);
    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    for (const auto& [pan, left, right] : { std::tuple { 0.5f, 0.25f, 0.25f }, std::tuple { 0.0f, 0.5f, 0.0f } })
    {
        strip.setParameterValue(ChannelStripProcessor::panParameter, pan);
        strip.processBlock(audio, midi); // the first block ramps to the new pan
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(audio.getWritePointer(c), 0.25f, 64);
        strip.processBlock(audio, midi);
        EXPECT_FLOAT_EQ(audio.getSample(0, 40), left) << pan;
        EXPECT_FLOAT_EQ(audio.getSample(1, 40), right) << pan;
    }
}

TEST(Strip, MidiStripsScaleVelocitiesByTheVolume)
{
    Audio::Sequencer sequencer;
    ChannelStripProcessor strip(Audio::CableType::midi, sequencer);
    struct Case { float gain; int velocity; int scaled; };
    for (const auto& c : { Case { 1.0f, 64, 64 }, Case { 0.5f, 64, 32 }, Case { 10.0f, 64, 127 } })
    {
        strip.volume = c.gain;
        juce::AudioBuffer<float> none(0, 32);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(c.velocity)), 3);
        midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 4);
        strip.processBlock(none, midi);
        std::vector<juce::MidiMessage> out;
        for (const auto event : midi)
            out.push_back(event.getMessage());
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].getVelocity(), c.scaled) << c.gain;
        EXPECT_EQ(out[1].getControllerValue(), 100);
    }
}

class Routing : public testing::Test
{
protected:
    Routing() { juce::FloatVectorOperations::fill(s.input.getWritePointer(0), 0.5f, s.input.getNumSamples()); }

    vyr::test::offline_song s { 44100.0, 256 };
};

TEST_F(Routing, AnAuditionedTracksInputReachesTheMasterThroughItsStripAndCable)
{
    Track& track = s.song->create_track(Track::audio);
    track.processor()->audition = true;
    s.song->mixer->connect(&s.hardwareInput(), track.channel()->audioInputs.at(0), {}, {});
    s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    s.blocks(2);
    const auto& out = s.output;
    EXPECT_NEAR(out.getSample(0, 100), 0.5f, 1e-6f);
    EXPECT_NEAR(out.getSample(1, 100), 0.0f, 1e-6f);

    // Solo on another track: this strip fades out across one block, then stays silent.
    Track& other = s.song->create_track(Track::audio);
    other.solo = true;
    s.block(256);
    EXPECT_NEAR(s.output.getSample(0, 128), 0.5f * (1.0f - 128.0f / 256.0f), 1e-6f);
    s.block(256);
    EXPECT_EQ(s.output.getMagnitude(0, 0, 256), 0.0f);
    EXPECT_EQ(track.strip()->parameter(ChannelStripProcessor::power), 0.0f); // powered, but not heard
    track.strip()->setParameterValue(ChannelStripProcessor::power, 0.0f);
    EXPECT_FALSE(track.strip()->off.load()); // power is not switched while soloing decides

    // A soloed track is heard with its power off.
    other.solo = false;
    track.solo = true;
    track.strip()->off = true;
    s.blocks(2);
    EXPECT_NEAR(s.output.getSample(0, 100), 0.5f, 1e-6f);
}

TEST_F(Routing, NothingOfASongIsHeardBeforeItsViewExists)
{
    s.song->attached = false;
    Track& track = s.song->create_track(Track::audio);
    track.processor()->audition = true;
    s.song->mixer->connect(&s.hardwareInput(), track.channel()->audioInputs.at(0), {}, {});
    s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    s.blocks(3);
    EXPECT_EQ(s.output.getMagnitude(0, 0, 256), 0.0f);
    EXPECT_FALSE(track.processor()->monitoring.load());
}

TEST_F(Routing, CablesWireTheirGainNodeByTheKindsOfTheirEnds)
{
    Track& stereo = s.song->create_track(Track::audio);
    stereo.processor()->audition = true;
    // A mono input: a stereo source is summed into its single pin.
    auto& mixer = *s.song->mixer;
    auto* cable = mixer.connect(stereo.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    auto* node = s.context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { cable->gainNodeId });
    ASSERT_NE(node, nullptr);
    auto* gain = dynamic_cast<ChannelStripProcessor*>(node->getProcessor());
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->cableType, Audio::CableType::stereo);
    EXPECT_EQ(gain->track.load(), nullptr);
    EXPECT_FLOAT_EQ(cable->volume, 5.0f / 7.0f);

    Track& midi = s.song->create_track(Track::midi);
    Track& keys = s.song->create_track(Track::instrument);
    auto* midiCable = mixer.connect(midi.channel()->midiOutputs.at(0), keys.channel()->midiInputs.at(0), {}, {});
    auto* midiGain = dynamic_cast<ChannelStripProcessor*>(
        s.context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { midiCable->gainNodeId })->getProcessor());
    EXPECT_EQ(midiGain->cableType, Audio::CableType::midi);

    // Audio into a MIDI terminal carries nothing.
    auto* mismatch = mixer.connect(stereo.channel()->audioOutputs.at(0), keys.channel()->midiInputs.at(0), {}, {});
    EXPECT_EQ(mismatch->gainNodeId, Audio::Cable::noNode);
}

TEST_F(Routing, TheMixerNamesFilesAndForgetsItsCables)
{
    auto& mixer = *s.song->mixer;
    int changes = 0;
    const boost::signals2::scoped_connection counting = mixer.changed.connect([&] { ++changes; });
    Track& track = s.song->create_track(Track::audio);
    track.setName("Lead");
    auto* output = track.channel()->audioOutputs.at(0);
    auto* first = mixer.connect(output, s.patchbay.master(), {}, {});
    auto* second = mixer.connect(output, s.patchbay.master(), {}, {});
    EXPECT_EQ(first->name().find("_"), 0u);
    EXPECT_NE(first->name().find(" -> _"), std::string::npos);
    EXPECT_EQ(second->name(), first->name() + " 2");
    EXPECT_EQ(output->cables.size(), 2u);
    EXPECT_EQ(s.patchbay.master()->cables.size(), 2u);
    const auto missing = mixer.connect(nullptr, track.channel()->audioInputs.at(0), "Desk In", {});
    EXPECT_EQ(missing->name().substr(0, 11), "Desk In -> ");

    changes = 0;
    const auto gainNode = first->gainNodeId;
    mixer.disconnect(first);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(output->cables.size(), 1u);
    EXPECT_EQ(s.context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { gainNode }), nullptr);
    mixer.disconnect(first); // not the mixer's any more: nothing happens
    EXPECT_EQ(changes, 1);

    changes = 0;
    auto taken = s.song->removeTrack(track);
    mixer.removeChannel(taken->channel());
    EXPECT_EQ(changes, 3); // two cables and the channel
    EXPECT_TRUE(s.patchbay.master()->cables.empty());
    EXPECT_TRUE(mixer.cables->empty());
}

TEST_F(Routing, AChannelIsWrittenWithItsTerminalsInsertsVolumeAndPan)
{
    Track& track = s.song->create_track(Track::instrument);
    track.channel()->emplace_insert(0, std::make_unique<Audio::Insert>(track.channel(), -2, s.context));
    track.strip()->setParameterValue(ChannelStripProcessor::panParameter, 0.25f);
    const auto element = track.channel()->write();
    EXPECT_EQ(element->getTagName(), "channel");
    EXPECT_EQ(element->getStringAttribute("cableType"), "1");
    EXPECT_EQ(element->getStringAttribute("pan"), "0.25");
    EXPECT_EQ(element->getStringAttribute("volume"), "0.71428573131561279297"); // 0 dB, through float
    ASSERT_EQ(element->getNumChildElements(), 3);
    EXPECT_EQ(element->getChildElement(0)->getStringAttribute("name"), "midi");
    EXPECT_EQ(element->getChildElement(1)->getStringAttribute("name"), "audio");
    const auto* inserts = element->getChildElement(2);
    EXPECT_EQ(inserts->getStringAttribute("name"), "inserts");
    ASSERT_EQ(inserts->getNumChildElements(), 1);
    EXPECT_NE(inserts->getChildElement(0)->getChildByName("PLUGIN"), nullptr);
    const auto* input = element->getChildElement(1)->getChildElement(0)->getChildElement(0);
    EXPECT_EQ(input->getTagName(), "terminal");
    EXPECT_EQ(input->getStringAttribute("name"), "Main");
    EXPECT_EQ(input->getStringAttribute("isInput"), "1");
    EXPECT_EQ(input->getStringAttribute("hwIoIx"), "-1");
    EXPECT_EQ(input->getNumChildElements(), 2);
    EXPECT_EQ(element->toString().contains("weakArray"), false);
}

} // namespace
