// The order of a song's tracks and channels: moving a track to a gap of the
// list, and the channel order that a song keeps over any number of saves and
// loads, with any channel that no track names; clips that no loop uses are
// not kept after a load.
#include "tests/application/song_files.h"

#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "model/guid.h"

#include <juce_core/juce_core.h>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

class SongOrder : public song_files
{
protected:
    std::vector<std::string> trackNames() const
    {
        std::vector<std::string> names;
        for (const auto& track : song->tracks.items())
            names.push_back(track->name());
        return names;
    }

    /// The mixer's channels, each named by the track it belongs to.
    std::vector<std::string> channelOwners() const
    {
        std::vector<std::string> owners;
        for (const auto& channel : song->mixer->channels)
        {
            std::string owner = "?";
            for (const auto& track : song->tracks.items())
                if (track->channel() == channel.get())
                    owner = track->name();
            owners.push_back(owner);
        }
        return owners;
    }

    void addTracks(const std::vector<std::pair<Audio::Track::Type, std::string>>& tracks)
    {
        for (const auto& [type, name] : tracks)
            song->create_track(type).setName(name);
    }
};

TEST_F(SongOrder, AMovedTrackGoesInFrontOfTheTrackAtTheIndex)
{
    addTracks({ { Audio::Track::audio, "A" }, { Audio::Track::audio, "B" }, { Audio::Track::audio, "C" },
                { Audio::Track::audio, "D" } });
    using Order = std::vector<std::string>;
    struct Case { const char* track; std::size_t index; Order order; };
    for (const auto& c : { Case { "A", 0, { "A", "B", "C", "D" } }, Case { "A", 1, { "A", "B", "C", "D" } },
                           Case { "A", 2, { "B", "A", "C", "D" } }, Case { "A", 4, { "B", "C", "D", "A" } },
                           Case { "B", 3, { "A", "C", "B", "D" } }, Case { "B", 99, { "A", "C", "D", "B" } },
                           Case { "D", 0, { "D", "A", "B", "C" } }, Case { "C", 1, { "A", "C", "B", "D" } },
                           Case { "D", 4, { "A", "B", "C", "D" } }, Case { "D", 3, { "A", "B", "C", "D" } } })
    {
        // Each case starts from A B C D.
        for (const auto* name : { "A", "B", "C", "D" })
            for (const auto& track : song->tracks.items())
                if (track->name() == name)
                {
                    song->moveTrack(*track, song->tracks.size());
                    break;
                }
        ASSERT_EQ(trackNames(), (Order { "A", "B", "C", "D" }));
        const Audio::Track* moving = nullptr;
        for (const auto& track : song->tracks.items())
            if (track->name() == c.track)
                moving = track.get();
        ASSERT_NE(moving, nullptr) << c.track;
        song->moveTrack(*moving, c.index);
        EXPECT_EQ(trackNames(), c.order) << c.track << " to " << c.index;
    }
}

TEST_F(SongOrder, TheChannelOrderSurvivesEverySaveAndLoad)
{
    addTracks({ { Audio::Track::audio, "Aud" }, { Audio::Track::command, "Cmd" }, { Audio::Track::midi, "Mid" },
                { Audio::Track::control, "Ctl" } });
    const std::vector<std::string> saved { "Aud", "Cmd", "Mid", "Ctl" };
    ASSERT_EQ(channelOwners(), saved);
    const auto folder = package("Order");
    song->saveAs("Order", folder);
    for (int round = 1; round <= 3; ++round)
    {
        song.reset();
        song = open(folder);
        EXPECT_EQ(trackNames(), saved) << "round " << round;
        EXPECT_EQ(channelOwners(), saved) << "round " << round;
        song->save();
    }
}

TEST_F(SongOrder, AClipNoLoopUsesIsFreedAfterLoading)
{
    fill_song();
    const auto folder = package("Clips");
    song->saveAs("Clips", folder);
    // A second registry entry that no loop names, as an older program wrote them.
    const auto project = Application::song_package::project_file(folder);
    auto root = juce::parseXML(juce::File(project.string()));
    ASSERT_NE(root, nullptr);
    auto* registry = root->getChildByName("clipRegistry");
    ASSERT_NE(registry, nullptr);
    ASSERT_GT(registry->getNumChildElements(), 0);
    auto* orphan = new juce::XmlElement(*registry->getChildElement(0));
    const auto orphanId = Application::Object::genRandomId();
    orphan->setAttribute("id", juce::String(qv::guid::toString(orphanId)));
    registry->addChildElement(orphan);
    ASSERT_TRUE(root->writeTo(juce::File(project.string())));
    song.reset();

    song = open(folder);
    EXPECT_TRUE(song->clipRegistry.clips.empty());
    EXPECT_EQ(Application::Object::forId(orphanId), nullptr) << "the unused clip is gone";
    // The clips the loops use live on and are saved again.
    const auto used = song->write_referenced_clips();
    EXPECT_EQ(used.size(), 3u);
    song->save();
    const auto saved = juce::parseXML(juce::File(project.string()));
    EXPECT_EQ(saved->getChildByName("clipRegistry")->getNumChildElements(), 3);
}

// A channel in the mixer's list that no track names (an older program's, or
// a track's whose element went) is read with the others, keeps its cables
// and is written again by every save.
TEST_F(SongOrder, AChannelNoTrackNamesIsKeptWithItsCables)
{
    addTracks({ { Audio::Track::audio, "Aud" }, { Audio::Track::audio, "Gone" } });
    auto& aud = *song->tracks.items()[0];
    auto& gone = *song->tracks.items()[1];
    song->mixer->connect(gone.channel()->audioOutputs.at(0), aud.channel()->audioInputs.at(0), {}, {});
    auto saved = save_for_editing("Unnamed");
    const auto& folder = saved.folder;
    const auto& project = saved.file;
    auto& root = saved.root;
    // The track goes from the file; its channel stays in the mixer's list,
    // naming as its track one that plays through a channel of its own.
    ASSERT_NE(root, nullptr);
    juce::XmlElement* tracks = track_list_of(*root);
    ASSERT_NE(tracks, nullptr);
    ASSERT_EQ(tracks->getNumChildElements(), 2);
    const auto kept = tracks->getChildElement(1)->getStringAttribute("channel").toStdString();
    tracks->removeChildElement(tracks->getChildElement(1), true);
    const auto audId = tracks->getChildElement(0)->getStringAttribute("id");
    for (auto* channels : root->getChildByName("mixer")->getChildIterator())
        for (auto* channel : channels->getChildIterator())
            if (channel->getStringAttribute("id") == juce::String(kept))
                channel->setAttribute("track", audId);
    ASSERT_TRUE(root->writeTo(juce::File(project.string())));

    for (int round = 1; round <= 2; ++round)
    {
        song = open(folder);
        EXPECT_EQ(trackNames(), (std::vector<std::string> { "Aud" })) << "round " << round;
        ASSERT_EQ(channelOwners(), (std::vector<std::string> { "Aud", "?" })) << "round " << round;
        const auto& unnamed = song->mixer->channels[1];
        EXPECT_EQ(qv::guid::toString(unnamed.id()), kept) << "round " << round;
        EXPECT_EQ(unnamed.track.load(), nullptr) << "it plays no track, round " << round;
        const auto& cables = song->tracks.items()[0]->channel()->audioInputs.at(0)->cables;
        ASSERT_EQ(cables.size(), 1u) << "round " << round;
        ASSERT_NE(cables[0]->source, nullptr) << "round " << round;
        EXPECT_EQ(cables[0]->source->owner(), &unnamed) << "round " << round;
        song->save();
        song.reset();
    }
}

} // namespace
