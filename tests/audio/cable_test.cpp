// Cables sample by sample through the offline device callback: mono into
// stereo feeds both sides, stereo into mono sums, the cable's volume scales;
// and a song's channels and cables written, read back and connected again,
// a cable with a missing hardware end included.
#include "application/document.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/guid.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

namespace {

using Audio::Track;

Audio::Terminal* hardware(Audio::TerminalBay& bay, std::size_t pins, int hwIoIx)
{
    for (auto& terminal : bay)
        if (terminal->pins.size() == pins && terminal->hwIoIx == hwIoIx)
            return terminal.get();
    return nullptr;
}

Audio::ChannelStripProcessor* gainOf(Audio::Context& context, const Audio::Cable& cable)
{
    auto* node = context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { cable.gainNodeId });
    return node != nullptr ? dynamic_cast<Audio::ChannelStripProcessor*>(node->getProcessor()) : nullptr;
}

class Cables : public testing::Test
{
protected:
    Cables()
    {
        s.input.clear();
        juce::FloatVectorOperations::fill(s.input.getWritePointer(0), 0.5f, s.input.getNumSamples());
        juce::FloatVectorOperations::fill(s.input.getWritePointer(1), 0.25f, s.input.getNumSamples());
    }

    Track& auditioned()
    {
        Track& track = s.song->create_track(Track::audio);
        track.processor()->audition = true;
        return track;
    }

    vyr::test::offline_song s { 44100.0, 256 };
};

TEST_F(Cables, MonoIntoStereoFeedsBothSidesAndStereoIntoMonoSums)
{
    auto& mixer = *s.song->mixer;
    // A mono hardware input into a track's stereo input, out to the stereo master.
    Track& fromMono = auditioned();
    auto* monoIn = mixer.connect(hardware(s.patchbay.audioInputs, 1, 0), fromMono.channel()->audioInputs.at(0), {}, {});
    EXPECT_EQ(gainOf(s.context, *monoIn)->cableType, Audio::CableType::mono);
    mixer.connect(fromMono.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    s.blocks(2);
    EXPECT_NEAR(s.output.getSample(0, 100), 0.5f, 1e-6f);
    EXPECT_NEAR(s.output.getSample(1, 100), 0.5f, 1e-6f);
    s.song->mixer->removeChannel(s.song->removeTrack(fromMono)->channel());

    // The stereo input into a track, out to a mono hardware output: both sides summed.
    Track& toMono = auditioned();
    mixer.connect(hardware(s.patchbay.audioInputs, 2, 0), toMono.channel()->audioInputs.at(0), {}, {});
    auto* summed = mixer.connect(toMono.channel()->audioOutputs.at(0), hardware(s.patchbay.audioOutputs, 1, 1), {}, {});
    EXPECT_EQ(gainOf(s.context, *summed)->cableType, Audio::CableType::mono);
    s.blocks(2);
    EXPECT_NEAR(s.output.getSample(0, 100), 0.0f, 1e-6f);
    EXPECT_NEAR(s.output.getSample(1, 100), 0.75f, 1e-6f);

    // The cable's volume is its gain node's: -15 dB.
    gainOf(s.context, *summed)->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, 35.0f / 70.0f);
    s.blocks(2);
    EXPECT_NEAR(s.output.getSample(1, 100), 0.75f * std::pow(10.0f, -15.0f / 20.0f), 1e-5f);
    EXPECT_NEAR(summed->currentVolume(), 0.5f, 1e-6f);
    EXPECT_EQ(summed->write()->getDoubleAttribute("volume"), summed->currentVolume());
}

TEST_F(Cables, ACableMadeWhileAnEndIsMissingHasTheVolumeOfOneReadWithoutIt)
{
    Track& bus = s.song->create_track(Track::audio);
    auto* made = s.song->mixer->connect(nullptr, bus.channel()->audioInputs.at(0), "Desk In 1", {});
    const auto element = made->write();
    EXPECT_EQ(element->getDoubleAttribute("volume", -1.0), Audio::Cable::defaultVolume);
    element->removeAttribute("volume");
    const Audio::Cable read(element.get());
    EXPECT_EQ(read.currentVolume(), Audio::Cable::defaultVolume);
    EXPECT_EQ(made->currentVolume(), read.currentVolume());
}

TEST_F(Cables, ASongsChannelsAndCablesAreWrittenReadBackAndConnected)
{
    Track& lead = auditioned();
    lead.setName("Lead");
    Track& bus = s.song->create_track(Track::audio);
    bus.setName("Bus");
    auto& mixer = *s.song->mixer;
    auto* input = mixer.connect(hardware(s.patchbay.audioInputs, 2, 0), lead.channel()->audioInputs.at(0), {}, {});
    gainOf(s.context, *input)->setParameterValue(1, 0.5f);
    mixer.connect(lead.channel()->audioOutputs.at(0), bus.channel()->audioInputs.at(0), {}, {});
    mixer.connect(bus.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    // A cable whose hardware source is absent: it keeps the id and name it was saved with.
    auto* gone = mixer.connect(nullptr, bus.channel()->audioInputs.at(0), "Desk In (Stereo) 3/4", {});
    gone->sourceId = Application::Object::genIdFromName("Desk In (Stereo) 3/4");
    gone->volume = 0.25f;
    lead.strip()->setParameterValue(Audio::ChannelStripProcessor::panParameter, 0.25f);

    const auto saved = s.song->write();
    const auto cableElements = [](const juce::XmlElement& song) {
        std::vector<std::map<std::string, std::string>> result;
        for (const auto* child : song.getChildIterator())
            if (child->getTagName() == "mixer")
                for (const auto* array : child->getChildIterator())
                    if (array->getStringAttribute("name") == "cables")
                        for (const auto* cable : array->getChildIterator())
                        {
                            std::map<std::string, std::string> attributes;
                            for (int i = 0; i < cable->getNumAttributes(); ++i)
                                attributes[cable->getAttributeName(i).toStdString()] = cable->getAttributeValue(i).toStdString();
                            result.push_back(attributes);
                        }
        return result;
    };
    const auto written = cableElements(*saved);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[3].at("source"), qv::guid::toString(*gone->sourceId));
    EXPECT_EQ(written[3].at("missingSourceTerminalName"), "Desk In (Stereo) 3/4");
    EXPECT_EQ(std::stof(written[3].at("volume")), 0.25f);

    const auto folder = s.song->folder();
    s.song.reset();
    EXPECT_TRUE(s.patchbay.master()->cables.empty()); // the song took its cables with it
    s.song = std::make_unique<Application::Document>(saved.get(), s.context, s.patchbay, folder, nullptr);
    s.song->attached.store(true);

    // The same cables by id, name, ends and volume, and the same written form.
    EXPECT_EQ(cableElements(*s.song->write()), written);
    auto& read = *s.song->mixer;
    ASSERT_EQ(read.cables->size(), 4u);
    EXPECT_NEAR((*read.cables)[0].currentVolume(), 0.5f, 1e-6f);
    EXPECT_EQ((*read.cables)[3].source, nullptr);
    EXPECT_EQ((*read.cables)[3].gainNodeId, Audio::Cable::noNode);
    EXPECT_EQ(s.patchbay.master()->cables.size(), 1u);
    EXPECT_EQ(s.song->mixer->channels[0].channelStripProcessor()->parameter(2), 0.25f);

    // Connected: the hardware input reaches the master through both channels.
    s.song->mixer->channels[0].track.load()->processor()->audition = true;
    s.blocks(3);
    EXPECT_GT(s.output.getMagnitude(0, 0, 256), 0.0f);
}

TEST_F(Cables, ADestroyedChannelTakesItsCablesAndTheOthersKeepWorking)
{
    Track& first = auditioned();
    Track& second = auditioned();
    auto& mixer = *s.song->mixer;
    for (Track* track : { &first, &second })
    {
        mixer.connect(hardware(s.patchbay.audioInputs, 2, 0), track->channel()->audioInputs.at(0), {}, {});
        mixer.connect(track->channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    }
    mixer.connect(first.channel()->audioOutputs.at(0), second.channel()->audioInputs.at(0), {}, {});
    int changes = 0;
    const boost::signals2::scoped_connection counting = mixer.changed.connect([&] { ++changes; });
    mixer.removeChannel(s.song->removeTrack(first)->channel());
    EXPECT_EQ(changes, 4); // three cables and the channel
    EXPECT_EQ(mixer.cables->size(), 2u);
    s.blocks(3);
    EXPECT_NEAR(s.output.getSample(0, 100), 0.5f, 1e-6f);
}

} // namespace
