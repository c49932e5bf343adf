// Tracks written into the song and read back: a whole small song with every
// kind of track, and single track elements with missing, legacy and bad values.
#include "application/document.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "audio/transport_processor.h"
#include "model/automation_region.h"
#include "model/exceptions.h"
#include "model/guid.h"
#include "model/loop.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

namespace {

using Audio::Track;
using Score::Region;

std::string idText(const Application::Object& object)
{
    return qv::guid::toString(object.id());
}

void addLoop(Track& track, double begin, double end, Region::Type type, const std::string& name,
             const std::string& recordLoopName = {})
{
    auto region = Region::make_region(&track.regions, { begin, end }, type, recordLoopName, 0.0, true, false, false, 0);
    region->setName(name);
    track.insert_region(region);
}

void addAutomation(Track& track, std::vector<Score::Automation::Destination> destinations)
{
    auto region = std::make_shared<Score::Automation::Region>(Application::Object::genRandomId(), "Auto", &track.regions,
                                                              qv::interval<double> { 0, 4 }, Region::AutomationScript);
    region->destinations(std::move(destinations));
    track.insert_region(region);
}

Track* named(Application::Document& song, const std::string& name)
{
    for (const auto& track : song.tracks.items())
        if (track->name() == name)
            return track.get();
    return nullptr;
}

TEST(SongXml, ASongWithEveryKindOfTrackIsReadBackWithChannelsCablesAndDestinations)
{
    vyr::test::offline_song s;
    auto& song = *s.song;
    Track& vocals = song.create_track(Track::audio);
    vocals.setName("Vocals");
    addLoop(vocals, 0, 4, Region::RecordLoop, "Take");
    addLoop(vocals, 4, 8, Region::PlayLoop, "Again", "Take");
    vocals.hue(0.1);
    vocals.strip()->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, 0.6f);
    vocals.strip()->setParameterValue(Audio::ChannelStripProcessor::panParameter, 0.3f);
    song.mixer->connect(vocals.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});

    Track& keys = song.create_track(Track::instrument);
    keys.setName("Keys");
    keys.solo = true;
    keys.channel()->emplace_insert(0, std::make_unique<Audio::Insert>(keys.channel(), -2, s.context));
    song.mixer->connect(keys.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});

    Track& arp = song.create_track(Track::midi);
    arp.setName("Arp");
    arp.strip()->off = true;
    song.mixer->connect(arp.channel()->midiOutputs.at(0), keys.channel()->midiInputs.at(0), {}, {});

    Track& cues = song.create_track(Track::command);
    cues.setName("Cues");
    addAutomation(cues, { { 0, song.transport.get(), song.transport->processor, 3, 1.0f, 0, 0 } });
    Track& faders = song.create_track(Track::control);
    faders.setName("Faders");
    addAutomation(faders, { { 0, &vocals, vocals.strip(), 1, 0, 0.2f, 0.9f },
                            { 1, &keys, keys.channel()->inserts[0].plugin, 5, 0, 0, 0 } });
    song.moveTrack(cues, 1);
    song.moveTrack(faders, 3); // Vocals, Cues, Keys, Faders, Arp: automation between the others

    std::vector<std::pair<std::string, std::string>> before; // track and channel ids in lane order
    for (const auto& track : song.tracks.items())
        before.emplace_back(idText(*track), idText(*track->channel()));
    const auto element = song.write();
    const auto folder = song.folder();
    s.song.reset();
    EXPECT_TRUE(s.patchbay.master()->cables.empty());

    Application::Document read(element.get(), s.context, s.patchbay, folder, nullptr);
    ASSERT_EQ(read.tracks.size(), 5u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < read.tracks.size(); ++i)
    {
        const Track& track = read.tracks[i];
        names.push_back(track.name());
        EXPECT_EQ(idText(track), before[i].first);
        ASSERT_NE(track.channel(), nullptr) << track.name();
        EXPECT_EQ(idText(*track.channel()), before[i].second);
        EXPECT_EQ(track.channel()->track.load(), &track);
        EXPECT_EQ(track.strip(), track.channel()->channelStripProcessor());
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Vocals", "Cues", "Keys", "Faders", "Arp" }));

    Track& readVocals = *named(read, "Vocals");
    Track& readKeys = *named(read, "Keys");
    Track& readArp = *named(read, "Arp");
    EXPECT_EQ(readVocals.color.load(), 0xffff9a00u); // hue 0.1
    EXPECT_NEAR(readVocals.strip()->parameter(Audio::ChannelStripProcessor::volumeParameter), 0.6f, 1e-6f);
    EXPECT_NEAR(readVocals.strip()->parameter(Audio::ChannelStripProcessor::panParameter), 0.3f, 1e-6f);
    EXPECT_TRUE(readKeys.solo.load());
    EXPECT_TRUE(readArp.strip()->off.load());
    ASSERT_EQ(readKeys.channel()->inserts.size(), 1u);
    EXPECT_EQ(readKeys.channel()->inserts[0].description.name, "Test Note");
    {
        Score::RegionSequence::Locker locker(readVocals.regions);
        ASSERT_EQ(locker.size(), 2u);
        EXPECT_EQ(locker[0]->name(), "Take");
        EXPECT_EQ(locker[1]->time(), (qv::interval<double> { 4, 8 }));
        const auto* again = dynamic_cast<const Score::Loop*>(locker[1].get());
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->recordLoopName, "Take");
    }

    // Cables find their terminals again, the patch bay's among them.
    EXPECT_EQ(s.patchbay.master()->cables.size(), 2u);
    EXPECT_TRUE(readKeys.derived());
    EXPECT_EQ(readKeys.channel()->midiInputs.at(0)->cables[0]->source, readArp.channel()->midiOutputs.at(0));

    // Destinations name the processors of the song as read.
    const auto destinationsOf = [](Track& track) {
        Score::RegionSequence::Locker locker(track.regions);
        return dynamic_cast<Score::Automation::Region&>(*locker[0]).destinations();
    };
    const auto cueDestinations = destinationsOf(*named(read, "Cues"));
    ASSERT_EQ(cueDestinations.size(), 1u);
    EXPECT_EQ(cueDestinations[0].processor, read.transport->processor);
    EXPECT_NE(dynamic_cast<Audio::TransportProcessor*>(cueDestinations[0].processor), nullptr);
    const auto faderDestinations = destinationsOf(*named(read, "Faders"));
    ASSERT_EQ(faderDestinations.size(), 2u);
    EXPECT_EQ(faderDestinations[0].processor, readVocals.strip());
    EXPECT_EQ(faderDestinations[0].max, 0.9f);
    EXPECT_EQ(faderDestinations[1].processor, readKeys.channel()->inserts[0].plugin);
    EXPECT_EQ(faderDestinations[1].type, 1);

    // The song read back plays.
    read.attached = true;
    ASSERT_TRUE(read.transport->postCommand(Audio::TransportCommand::Play));
    s.blocks(3);
    EXPECT_EQ(s.context.sequencer.blockTracks().size(), 5u);
}

/// Single track elements read into a live song: the element of a written
/// track, given fresh ids so that it reads as a track of its own.
class TrackElement : public testing::Test
{
protected:
    std::unique_ptr<juce::XmlElement> elementOf(Track::Type type)
    {
        Track& track = s.song->create_track(type);
        for (const char* name : { "Loop", "Loop" })
        {
            auto region = Region::make_region(&track.regions, { 0, 4 }, Region::RecordLoop, {}, 0, true, false, false, 0);
            Score::RegionSequence::Locker(track.regions).push_back(region);
            region->setName(name);
        }
        auto element = track.write();
        auto* regions = element->getChildByName("sequence");
        const auto regionsId = qv::guid::toString(Application::Object::genRandomId());
        regions->setAttribute("id", juce::String(regionsId));
        regions->setAttribute("parent", element->getStringAttribute("id"));
        for (auto* region : regions->getChildIterator())
        {
            region->setAttribute("id", juce::String(qv::guid::toString(Application::Object::genRandomId())));
            region->setAttribute("parent", juce::String(regionsId));
            region->setAttribute("name", "Loop"); // the file repeats a name
        }
        const auto id = qv::guid::toString(Application::Object::genRandomId());
        element->setAttribute("id", juce::String(id));
        regions->setAttribute("parent", juce::String(id));
        return element;
    }

    std::unique_ptr<Track> read(const juce::XmlElement& element)
    {
        return std::make_unique<Track>(&element, s.transport());
    }

    vyr::test::offline_song s;
};

TEST_F(TrackElement, MissingValuesReadAsTheirDefaults)
{
    auto element = elementOf(Track::audio);
    for (const char* attribute : { "manualName", "color", "solo", "hoverAudition", "audition", "processorState" })
        element->removeAttribute(attribute);
    const auto track = read(*element);
    EXPECT_TRUE(track->manualName);
    EXPECT_EQ(track->color.load(), 0u); // transparent black, not white
    EXPECT_FALSE(track->solo.load());
    EXPECT_FALSE(track->hoverAudition);
    EXPECT_EQ(track->channel(), nullptr); // the song loader links it
    Score::RegionSequence::Locker locker(track->regions);
    ASSERT_EQ(locker.size(), 2u);
    EXPECT_EQ(locker[0]->name(), "Loop");
    EXPECT_EQ(locker[1]->name(), "Loop 1");
    EXPECT_EQ(locker[1]->parent(), &track->regions);
}

TEST_F(TrackElement, TheAuditionSwitchIsReadOnlyWithoutHoverAudition)
{
    struct Case { Track::Type type; const char* hover; const char* audition; bool auditioned; };
    for (const auto& c : { Case { Track::instrument, "1", "0", true }, Case { Track::audio, "0", "1", true },
                           Case { Track::audio, "0", "0", false }, Case { Track::audio, "1", "1", false },
                           Case { Track::midi, nullptr, "0", true } })
    {
        auto element = elementOf(c.type);
        if (c.hover != nullptr)
            element->setAttribute("hoverAudition", c.hover);
        else
            element->removeAttribute("hoverAudition");
        element->setAttribute("audition", c.audition);
        const auto track = read(*element);
        EXPECT_EQ(track->processor()->audition.load(), c.auditioned) << c.type << " " << (c.hover ? c.hover : "-") << " " << c.audition;
    }
}

TEST_F(TrackElement, AnEmptyProcessorStateKeepsTheProcessorAsMade)
{
    auto element = elementOf(Track::midi);
    element->setAttribute("processorState", "");
    std::unique_ptr<Track> track;
    ASSERT_NO_THROW(track = read(*element));
    juce::MemoryBlock readState, madeState;
    track->processor()->getStateInformation(readState);
    s.song->create_track(Track::midi).processor()->getStateInformation(madeState);
    EXPECT_GT(readState.getSize(), 0u);
    EXPECT_EQ(readState, madeState) << "the parameters a new MIDI track's processor starts with";
}

TEST_F(TrackElement, ElementsTheSystemCannotHaveWrittenAreRejected)
{
    struct Case { const char* what; std::function<void(juce::XmlElement&)> spoil; const char* message; };
    const std::vector<Case> cases {
        { "an unknown track type", [](auto& e) { e.setAttribute("trackType", 7); }, "Unknown track type" },
        { "no region list", [](auto& e) { e.removeChildElement(e.getChildByName("sequence"), true); }, "A track lacks its regions" },
        { "a state that is no state text", [](auto& e) { e.setAttribute("processorState", "not base64"); }, "Unable to load state" },
        { "a state claiming more bytes than it has", [](auto& e) { e.setAttribute("processorState", "99999999999.ABCD"); }, "Unable to load state" },
        { "a state with foreign characters", [](auto& e) { e.setAttribute("processorState", "3.AB$D"); }, "Unable to load state" },
    };
    for (const auto& c : cases)
    {
        auto element = elementOf(Track::audio);
        c.spoil(*element);
        try
        {
            read(*element);
            ADD_FAILURE() << "accepted " << c.what;
        }
        catch (const std::exception& e)
        {
            EXPECT_STREQ(e.what(), c.message) << c.what;
        }
    }
    auto orphan = elementOf(Track::audio);
    orphan->setAttribute("parent", juce::String(idText(*s.song->mixer))); // a parent that is no track list
    EXPECT_THROW(read(*orphan), std::bad_cast);
}

TEST(SongXml, AProjectWithoutItsPartsIsRejected)
{
    vyr::test::offline_song s;
    s.song->create_track(Track::midi);
    const auto element = s.song->write();
    const auto folder = s.song->folder();
    s.song.reset();
    struct Case { const char* part; const char* message; };
    for (const auto& c : { Case { "transport", "The project file is corrupted: it has no transport" },
                           Case { "clipRegistry", "The project file is corrupted: it has no clipRegistry" },
                           Case { "mixer", "The project file is corrupted: it has no mixer" } })
    {
        auto spoilt = std::make_unique<juce::XmlElement>(*element);
        spoilt->deleteAllChildElementsWithTagName(c.part);
        try
        {
            Application::Document read(spoilt.get(), s.context, s.patchbay, folder, nullptr);
            ADD_FAILURE() << "read without its " << c.part;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Without tracks, a song needs no mixer: it reads with an empty one.
    vyr::test::offline_song empty;
    auto plain = empty.song->write();
    empty.song.reset();
    plain->deleteAllChildElementsWithTagName("mixer");
    Application::Document read(plain.get(), empty.context, empty.patchbay, folder, nullptr);
    EXPECT_TRUE(read.tracks.empty());
    EXPECT_TRUE(read.mixer->channels.empty());
}

} // namespace
