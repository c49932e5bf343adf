// Tracks and the track list: names, types, colours, region order, routing
// questions, copies and the track element.
#include "audio/audio_track_processor.h"
#include "audio/automation_track_processor.h"
#include "audio/cable.h"
#include "audio/feed_version.h"
#include "audio/terminal_bay.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/midi_track_processor.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/guid.h"
#include "model/loop.h"
#include "tests/support/device_doubles.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

using Audio::Track;

class Tracks : public testing::Test
{
protected:
    Track& add(Track::Type type, const std::string& name = {})
    {
        Track& track = s.song->create_track(type);
        if (!name.empty())
            track.setName(name);
        return track;
    }

    Audio::Cable* connect(Track& from, Track& to)
    {
        auto* source = from.channel()->audioOutputs.at(0);
        auto* destination = to.trackType() == Track::audio ? to.channel()->audioInputs.at(0) : to.channel()->midiInputs.at(0);
        if (to.trackType() != Track::audio)
            source = from.channel()->midiOutputs.at(0);
        return s.song->mixer->connect(source, destination, {}, {});
    }

    std::shared_ptr<Score::Region> loop(double begin, double end, Score::Region::Type type = Score::Region::RecordLoop,
                                        const std::string& name = "Loop", Track* on = nullptr)
    {
        Track& track = on != nullptr ? *on : *s.song->tracks.items().front();
        auto region = Score::Region::make_region(&track.regions, { begin, end }, type, {}, 0.0, true, false, false, 0);
        region->setName(name);
        return region;
    }

    vyr::test::offline_song s;
};

TEST_F(Tracks, TheTrackListNumbersDuplicateNamesFromTwoAndNeverSplitsTheBase)
{
    struct Case { std::vector<std::string> taken; std::string asked; std::string given; };
    for (const auto& c : { Case { {}, "Track", "Track" }, Case { { "Track" }, "Track", "Track 2" },
                           Case { { "Track", "Track 2" }, "Track", "Track 3" },
                           Case { { "Track", "Track 2" }, "Track 2", "Track 2 2" },
                           Case { { "Bass" }, "bass", "bass" }, Case { { "" }, "", " 2" } })
    {
        vyr::test::offline_song song;
        for (const auto& name : c.taken)
            song.song->create_track(Track::audio).setName(name);
        EXPECT_EQ(song.song->tracks.uniqueName(nullptr, c.asked), c.given) << c.asked;
    }
    Track& track = add(Track::audio, "Drums");
    add(Track::audio, "Drums");
    EXPECT_EQ(s.song->tracks.uniqueName(&track, "Drums"), "Drums"); // its own name is no clash
    EXPECT_EQ(s.song->tracks.items().back()->name(), "Drums 2");
}

TEST_F(Tracks, NewTracksGetProcessorChannelAndFlagsByType)
{
    struct Case { Track::Type type; const char* printed; bool midiLike; Audio::CableType cable; };
    for (const auto& c : { Case { Track::audio, "audio", false, Audio::CableType::stereo },
                           Case { Track::instrument, "instrument", true, Audio::CableType::stereo },
                           Case { Track::midi, "midi", true, Audio::CableType::midi },
                           Case { Track::command, "command", false, Audio::CableType::command },
                           Case { Track::control, "control", false, Audio::CableType::command } })
    {
        Track& track = add(c.type);
        std::ostringstream printed;
        printed << c.type;
        EXPECT_EQ(printed.str(), c.printed);
        EXPECT_EQ(track.hoverAudition, c.midiLike) << c.printed;
        EXPECT_EQ(track.processor()->audition.load(), c.midiLike) << c.printed;
        EXPECT_EQ(track.color.load(), 0xffffffffu);
        EXPECT_FALSE(track.manualName);
        EXPECT_EQ(track.quantizeValue.load(), (Score::MetricValue { 1, 16 }));

        const bool rightKind = c.type == Track::audio ? dynamic_cast<Audio::AudioTrackProcessor*>(track.processor()) != nullptr
                               : c.midiLike       ? dynamic_cast<Audio::MidiTrackProcessor*>(track.processor()) != nullptr
                                                  : dynamic_cast<Audio::AutomationTrackProcessor*>(track.processor()) != nullptr;
        EXPECT_TRUE(rightKind) << c.printed;

        Audio::Channel* channel = track.channel();
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->cableType, c.cable);
        EXPECT_EQ(channel->track.load(), &track);
        EXPECT_EQ(track.strip(), channel->channelStripProcessor());
        EXPECT_EQ(track.strip()->track.load(), &track);
        EXPECT_FALSE(track.strip()->off.load());
        EXPECT_EQ(channel->audioInputs.at(0)->name(), "Main");
        EXPECT_EQ(channel->audioInputs.at(0)->pins.size(), c.cable == Audio::CableType::stereo ? 2u : 1u);
        EXPECT_EQ(channel->midiOutputs.at(0)->name(), "MIDI");
        EXPECT_EQ(std::get<Midi::channel_input_t>(channel->midiInputs.at(0)->midiAddress).track, track.id());
    }

    std::ostringstream out;
    EXPECT_THROW(out << static_cast<Track::Type>(5), std::runtime_error);
    EXPECT_THROW(s.song->create_track(static_cast<Track::Type>(5)), std::runtime_error);
}

TEST_F(Tracks, HueGivesTheFixedLightnessMixToTheLastBit)
{
    struct Case { double hue; std::uint32_t color; };
    // Worked out independently from the sRGB and CIE L*a*b* steps.
    for (const auto& c : { Case { 0.0, 0xffff3821 }, Case { 0.1, 0xffff9a00 }, Case { 1.0 / 3.0, 0xff00ea21 },
                           Case { 0.5, 0xff00e7e7 }, Case { 0.62, 0xff5f77ff }, Case { 2.0 / 3.0, 0xff734cff },
                           Case { 0.9, 0xffff36b5 }, Case { 1.0, 0xffff3821 }, Case { -0.25, 0xffbd46ff },
                           Case { 2.75, 0xffbd46ff } })
    {
        Track& track = add(Track::audio);
        EXPECT_EQ(track.hue(c.hue), c.color) << c.hue;
        EXPECT_EQ(track.color.load(), c.color);
    }
}

TEST_F(Tracks, InsertedRegionsKeepTimeOrderWhileAppendedOnesStayLast)
{
    Track& track = add(Track::audio);
    for (double begin : { 8.0, 0.0, 16.0, 4.0, 12.0 })
        track.insert_region(loop(begin, begin + 4, Score::Region::RecordLoop, "L" + std::to_string(int(begin)), &track));
    {
        Score::RegionSequence::Locker locker(track.regions);
        std::vector<double> begins;
        for (const auto& region : locker)
            begins.push_back(region->time().begin);
        EXPECT_EQ(begins, (std::vector<double> { 0, 4, 8, 12, 16 }));
        locker.push_back(loop(2, 3, Score::Region::PlayLoop, "late", &track));
        EXPECT_EQ(locker.elements().back()->name(), "late"); // the list itself never sorts
    }
    // After the regions that begin earlier (the late one among them), before
    // those that begin at the same beat or later.
    track.insert_region(loop(4, 5, Score::Region::PlayLoop, "same begin", &track));
    Score::RegionSequence::Locker locker(track.regions);
    std::vector<std::string> names;
    for (const auto& region : locker)
        names.push_back(region->name());
    EXPECT_EQ(names, (std::vector<std::string> { "L0", "late", "same begin", "L4", "L8", "L12", "L16" }));
}

TEST_F(Tracks, DerivedMeansEveryInputCableComesFromAnotherChannel)
{
    Track& source = add(Track::audio);
    Track& other = add(Track::audio);

    Track& unconnected = add(Track::audio);
    EXPECT_FALSE(unconnected.derived());

    Track& fromHardware = add(Track::audio);
    s.song->mixer->connect(&s.hardwareInput(), fromHardware.channel()->audioInputs.at(0), {}, {});
    EXPECT_FALSE(fromHardware.derived());

    Track& missingSource = add(Track::audio);
    s.song->mixer->connect(nullptr, missingSource.channel()->audioInputs.at(0), "Gone", {});
    EXPECT_FALSE(missingSource.derived());

    Track& mixed = add(Track::audio);
    connect(source, mixed);
    s.song->mixer->connect(&s.patchbay.audioInputs[0], mixed.channel()->audioInputs.at(0), {}, {});
    EXPECT_FALSE(mixed.derived());

    Track& fed = add(Track::audio);
    connect(source, fed);
    connect(other, fed);
    EXPECT_TRUE(fed.derived());
    EXPECT_FALSE(fed.hoverAudition);
    fed.setChannel(fed.channel(), true); // linking a channel fed by tracks turns hover audition on
    EXPECT_TRUE(fed.hoverAudition);

    Track& instrument = add(Track::instrument);
    connect(source, instrument); // its input is the MIDI terminal
    EXPECT_TRUE(instrument.derived());
}

TEST_F(Tracks, TheBlocksDerivedFlagFollowsEveryChangeOfTheTracksFeeds)
{
    Track& source = add(Track::audio);
    Track& fed = add(Track::audio);
    Audio::Cable* fromSource = nullptr;
    Audio::Cable* fromHardware = nullptr;
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool derived;
    };
    const std::vector<Step> steps {
        { "unconnected", [] {}, false },
        { "fed by a track", [&] { fromSource = connect(source, fed); }, true },
        { "a hardware input as well", [&] { fromHardware = s.song->mixer->connect(&s.hardwareInput(), fed.channel()->audioInputs.at(0), {}, {}); }, false },
        { "the hardware cable removed", [&] { s.song->mixer->disconnect(fromHardware); }, true },
        { "the track's cable removed", [&] { s.song->mixer->disconnect(fromSource); }, false },
        { "fed again", [&] { connect(source, fed); }, true },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        s.blocks(1); // an unchanged block in between: the flag must not stick to its old answer
        step.change();
        s.blocks(1);
        EXPECT_EQ(fed.derived(), step.derived);
        EXPECT_EQ(fed.processor()->derived.load(), step.derived);
    }
}

TEST_F(Tracks, ATerminalLeavesTheFeedsChangedOnceItHasLeftItsBay)
{
    // A terminal with a MIDI port switches the port off while it goes, still in its bay.
    vyr::test::fake_midi_ports ports;
    ports.inputPorts.add({ "Keys", "alsa-keys" });
    std::uint64_t whileInItsBay = 0;
    ports.onEnableInput = [&](const juce::String&, bool on) {
        if (!on)
            whileInItsBay = Audio::feeds_version();
    };
    auto bay = std::make_unique<Audio::TerminalBay>("inputs", nullptr, Application::Object::GenerateId::random);
    bay->adopt(std::make_unique<Audio::Terminal>(*bay, 0, Audio::Terminal::midi, true, std::vector<int> {}, 0, s.context));
    bay.reset();
    ASSERT_NE(whileInItsBay, 0u);
    EXPECT_GT(Audio::feeds_version(), whileInItsBay)
        << "a block that asked while the terminal was still there would keep that answer";
}

TEST_F(Tracks, DeepHoverFollowsDerivedTracksAndSurvivesCycles)
{
    Track& player = add(Track::audio);
    Track& bus = add(Track::audio);
    Track& master = add(Track::audio);
    connect(player, bus);
    connect(bus, master);
    EXPECT_FALSE(master.deep_hover());
    player.processor()->audition = true;
    EXPECT_FALSE(player.derived());
    EXPECT_TRUE(master.deep_hover()); // through the derived bus to the auditioned player
    player.processor()->audition = false;

    // Two derived tracks feeding each other, none auditioned: the answer is no, and it comes.
    Track& a = add(Track::audio);
    Track& b = add(Track::audio);
    connect(a, b);
    connect(b, a);
    ASSERT_TRUE(a.derived() && b.derived());
    EXPECT_FALSE(a.deep_hover());
    b.processor()->audition = true;
    EXPECT_TRUE(a.deep_hover());
}

TEST_F(Tracks, CopiesAskForTheNameWithoutItsNumber)
{
    struct Case { std::vector<std::string> existing; std::string source; std::string copy; };
    for (const auto& c : { Case { { "Bass" }, "Bass", "Bass 2" }, Case { { "Bass", "Bass 2" }, "Bass 2", "Bass 3" },
                           Case { { "Take 1.5" }, "Take 1.5", "Take" }, Case { { "Mix e" }, "Mix e", "Mix e 2" },
                           Case { { "Drums -3e2" }, "Drums -3e2", "Drums" }, Case { { "Pad inf" }, "Pad inf", "Pad" },
                           Case { { "Lead 2+" }, "Lead 2+", "Lead 2+ 2" }, Case { { "808" }, "808", "808 2" } })
    {
        vyr::test::offline_song song;
        Track* source = nullptr;
        for (const auto& name : c.existing)
        {
            Track& made = song.song->create_track(Track::audio);
            made.setName(name);
            if (name == c.source)
                source = &made;
        }
        ASSERT_NE(source, nullptr);
        Track& copy = song.song->add_track(std::make_unique<Track>(*song.song, *source));
        EXPECT_EQ(copy.name(), c.copy) << c.source;
    }
}

TEST_F(Tracks, ACopyTakesRegionsSettingsStripAndCablesOfItsSource)
{
    Track& feeder = add(Track::audio, "Feeder");
    Track& source = add(Track::instrument, "Keys");
    source.insert_region(loop(0, 4, Score::Region::RecordLoop, "A", &source));
    source.insert_region(loop(4, 8, Score::Region::PlayLoop, "B", &source));
    source.hue(0.5);
    source.solo = true;
    source.hoverAudition = false;
    source.processor()->audition = false;
    source.strip()->off = true;
    source.strip()->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, 0.5f);
    source.strip()->setParameterValue(Audio::ChannelStripProcessor::panParameter, 0.25f);
    source.channel()->emplace_insert(0, std::make_unique<Audio::Insert>(source.channel(), -2, s.context));
    connect(feeder, source);
    s.song->mixer->connect(source.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    s.blocks(1); // the device callback tells the processor it is fed by a track

    Track& copy = s.song->add_track(std::make_unique<Track>(*s.song, source));
    EXPECT_NE(copy.id(), source.id());
    EXPECT_EQ(copy.name(), "Keys 2");
    {
        const auto originalId = Score::RegionSequence::Locker(source.regions)[0]->id();
        Score::RegionSequence::Locker locker(copy.regions);
        ASSERT_EQ(locker.size(), 2u);
        EXPECT_EQ(locker[0]->name(), "A");
        EXPECT_EQ(locker[1]->regionType(), Score::Region::PlayLoop);
        EXPECT_NE(locker[0]->id(), originalId);
        EXPECT_EQ(locker[0]->parent(), &copy.regions);
    }
    EXPECT_EQ(copy.color.load(), source.color.load());
    EXPECT_TRUE(copy.solo.load());
    EXPECT_FALSE(copy.hoverAudition);
    EXPECT_TRUE(copy.processor()->audition.load()); // the source is fed by a track: derived counts as auditioned
    EXPECT_TRUE(copy.strip()->off.load());
    EXPECT_FLOAT_EQ(copy.strip()->parameter(Audio::ChannelStripProcessor::volumeParameter), 0.5f);
    EXPECT_FLOAT_EQ(copy.strip()->parameter(Audio::ChannelStripProcessor::panParameter), 0.25f);
    ASSERT_EQ(copy.channel()->inserts.size(), 1u);
    EXPECT_EQ(copy.channel()->inserts[0].description.name, "Test Note");
    EXPECT_NE(copy.channel()->inserts[0].id(), source.channel()->inserts[0].id());
    // Wired the same way: fed by the feeder, playing into the master.
    EXPECT_TRUE(copy.derived());
    EXPECT_EQ(s.patchbay.master()->cables.size(), 2u);
    EXPECT_EQ(copy.channel()->audioOutputs.at(0)->cables[0]->destination, s.patchbay.master());

    // Into another song only the cables to the patch bay survive.
    vyr::test::offline_song other;
    Track& foreign = other.song->add_track(std::make_unique<Track>(*other.song, source));
    EXPECT_FALSE(foreign.derived());
    ASSERT_EQ(foreign.channel()->midiInputs.at(0)->cables.size(), 1u);
    EXPECT_EQ(foreign.channel()->midiInputs.at(0)->cables[0]->source, nullptr);
    EXPECT_EQ(foreign.channel()->audioOutputs.at(0)->cables[0]->destination, s.patchbay.master());
}

TEST_F(Tracks, TheElementCarriesColourFlagsAndTheAuditionSwitchItself)
{
    Track& red = add(Track::audio, "Red");
    red.color = 0xffff0000;
    red.processor()->audition = true;
    red.manualName = true;
    Track& soloed = add(Track::audio, "Soloed");
    soloed.solo = true;

    const auto element = red.write();
    EXPECT_EQ(element->getTagName(), "track");
    EXPECT_EQ(element->getStringAttribute("trackType"), "0");
    EXPECT_EQ(element->getStringAttribute("channel"), juce::String(qv::guid::toString(red.channel()->id())));
    EXPECT_EQ(element->getStringAttribute("color"), "ffff0000");
    EXPECT_EQ(element->getStringAttribute("enabled"), "1");
    EXPECT_EQ(element->getStringAttribute("solo"), "0");
    // Another track's solo does not clear this track's audition in the file.
    EXPECT_EQ(element->getStringAttribute("audition"), "1");
    EXPECT_EQ(element->getStringAttribute("hoverAudition"), "0");
    EXPECT_EQ(element->getStringAttribute("manualName"), "1");
    ASSERT_NE(element->getChildByName("sequence"), nullptr);
    EXPECT_EQ(element->getChildByName("sequence")->getStringAttribute("name"), "regions");

    red.color = 0x0000ff00;
    EXPECT_EQ(red.write()->getStringAttribute("color"), "ff00");
    red.strip()->off = true;
    EXPECT_EQ(red.write()->getStringAttribute("enabled"), "0");

    const auto weak = red.weakChildren();
    ASSERT_EQ(weak.size(), 3u);
    EXPECT_EQ(&weak[0].get(), &red.regions);
    EXPECT_EQ(&weak[1].get(), red.channel());
    EXPECT_EQ(&weak[2].get(), &red.regions);
}

TEST_F(Tracks, RemovingMovingAndDeletingTracksKeepsTheEngineAway)
{
    Track& first = add(Track::audio, "First");
    Track& second = add(Track::midi, "Second");
    Track& third = add(Track::command, "Third");
    s.song->moveTrack(third, 0);
    std::vector<std::string> order;
    for (const auto& track : s.song->tracks.items())
        order.push_back(track->name());
    EXPECT_EQ(order, (std::vector<std::string> { "Third", "First", "Second" }));

    s.post(Audio::TransportCommand::Play);
    s.blocks(2);
    Audio::Channel* channel = second.channel();
    auto taken = s.song->removeTrack(second);
    ASSERT_EQ(taken.get(), &second);
    EXPECT_EQ(s.song->tracks.size(), 2u);
    EXPECT_EQ(s.song->removeTrack(second), nullptr);
    s.song->mixer->removeChannel(channel);
    EXPECT_EQ(taken->channel(), nullptr);
    taken.reset();
    // The track that keeps its channel goes too: its processor falls silent.
    auto* orphan = first.processor();
    auto gone = s.song->removeTrack(first);
    gone.reset();
    EXPECT_TRUE(orphan->detached.load());
    s.blocks(2);
    EXPECT_EQ(s.song->tracks.size(), 1u);
}

} // namespace

TEST_F(Tracks, TheAudioThreadsIdFollowsTheTracksIdThroughFreshIds)
{
    Track& made = add(Track::midi);
    EXPECT_EQ(made.audio_id(), made.id());
    const auto before = made.id();
    {
        std::lock_guard lock(Application::Object::staticMutex_);
        s.song->registerNewIdsRec();
    }
    EXPECT_NE(made.id(), before);
    EXPECT_EQ(made.audio_id(), made.id());
}
