// The song's name table against what saving writes and opening reads: a song
// holding every field the writers write, each away from the value a reader
// assumes when it is absent, uses every name of the table, and opens and
// saves again to the same bytes.
#include "tests/application/song_files.h"

#include "audio/automation_track_processor.h"
#include "audio/cable.h"
#include "audio/channel_strip_processor.h"
#include "audio/midi_track_processor.h"
#include "audio/transport.h"
#include "model/automation_region.h"
#include "model/xml_names.h"

#include <set>
#include <sstream>

namespace {

namespace fs = boost::filesystem;
namespace names = Utility::xml_names;
using namespace vyr::test;
using Audio::ChannelStripProcessor;
using Audio::Track;
using Score::Region;

/// The tags, the attribute names and the values of "name" attributes in a tree.
struct names_in_file
{
    std::set<juce::String> tags, attributes, objectNames;

    explicit names_in_file(const juce::XmlElement& root) { add(root); }

    void add(const juce::XmlElement& element)
    {
        tags.insert(element.getTagName());
        for (int i = 0; i < element.getNumAttributes(); ++i)
            attributes.insert(element.getAttributeName(i));
        if (element.hasAttribute(names::name))
            objectNames.insert(element.getStringAttribute(names::name));
        for (const auto* child : element.getChildIterator())
            add(*child);
    }
};

/// Where two texts first part, as the line number and both lines; empty when they are equal.
std::string first_difference(const std::string& a, const std::string& b)
{
    if (a == b)
        return {};
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line)
    {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight)
            return "the texts differ in their line ends";
        for (auto* text : { &l, &r })
            if (!text->empty() && text->back() == '\r')
                text->pop_back();
        if (l != r || moreLeft != moreRight)
            return "line " + std::to_string(line) + ":\n  first save:  " + l + "\n  second save: " + r;
    }
}

class SongNames : public song_files
{
protected:
    Audio::ChannelStripProcessor& gainOf(const Audio::Cable& cable)
    {
        auto* node = engine.context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { cable.gainNodeId });
        auto* strip = node != nullptr ? dynamic_cast<ChannelStripProcessor*>(node->getProcessor()) : nullptr;
        if (strip == nullptr)
            throw std::runtime_error("the cable has no gain node");
        return *strip;
    }

    std::shared_ptr<Region> add_region(Track& track, double begin, double end, Region::Type type,
                                       const std::string& name, const std::string& recordLoopName = {})
    {
        // A play loop away from every default: offset, not looped, locked, stretched, transposed.
        auto region = Region::make_region(&track.regions, { begin, end }, type, recordLoopName, 1.5, false, true,
                                          true, -3);
        region->setName(name);
        track.insert_region(region);
        return region;
    }

    /// Every kind of track, loop, take and part, every value away from what a reader assumes without it.
    void fill_every_field()
    {
        song->startBeats = 2.0;
        song->endBeats = 96.0;
        song->numerator = 3;
        song->denominator = 8;
        auto& transport = *song->transport;
        transport.bpm = 140.0;
        transport.position = *Audio::Transport::beatsToSamples(7.0, 140.0);
        transport.nextTake = 5;

        auto& vocals = song->create_track(Track::audio);
        vocals.setName("Vocals");
        vocals.hue(0.1);
        vocals.solo = true;
        vocals.hoverAudition = true;
        vocals.manualName = false;
        vocals.strip()->setParameterValue(ChannelStripProcessor::volumeParameter, 0.6f);
        vocals.strip()->setParameterValue(ChannelStripProcessor::panParameter, 0.3f);
        auto verse = std::dynamic_pointer_cast<Score::Loop>(add_region(vocals, 0, 4, Region::RecordLoop, "Verse"));
        auto take = audio_take(6000);
        take->offset = 0.25;
        verse->performance(take);
        verse->panic_take(audio_take(500));
        verse->retrigger = true;
        verse->CCOrPgmValue = 64;
        add_region(vocals, 4, 8, Region::PlayLoop, "Again", "Verse");

        auto& keys = song->create_track(Track::instrument);
        keys.setName("Keys");
        // Heard without following the pointer: the switch itself is saved.
        keys.hoverAudition = false;
        keys.processor()->audition = true;
        add_built_in_inserts(keys, engine.context);
        add_loop(keys, 0, 2, "Chords")->performance(midi_take());

        auto& arp = song->create_track(Track::midi);
        arp.setName("Arp");
        arp.strip()->off = true;
        // The MIDI effects: the looper's quantize amount and the note repeat's swing.
        auto& effects = static_cast<Audio::MidiTrackProcessor&>(*arp.processor()).chain();
        effects.setParameter(1, 0.4f);
        effects.setParameter(3, 0.3f);
        add_loop(arp, 0, 2, "Riff")->performance(midi_take());

        auto& cues = song->create_track(Track::command);
        cues.setName("Cues");
        auto script = std::dynamic_pointer_cast<Score::Automation::Region>(
            add_region(cues, 0, 4, Region::AutomationScript, "Count in"));
        script->destinations({ { Score::Automation::Destination::Parameter, song->transport.get(),
                                 song->transport->processor, 3, 0.5f, 0.1f, 0.9f } });
        script->curve({ { 0.0, 2.0, 0.2f, 0.3f, 0.4f, 0.6f }, { 2.0, 4.0, 0.6f, 0.7f, 0.1f, 0.9f } });
        script->revertDestOnExit = true;
        script->triggerTime = Audio::AutomationTrackProcessor::beat;

        auto& faders = song->create_track(Track::control);
        faders.setName("Faders");
        auto capture = std::dynamic_pointer_cast<Score::Automation::Region>(
            add_region(faders, 0, 8, Region::AutomationCapture, "Ride"));
        capture->destinations({ { Score::Automation::Destination::Parameter, &vocals, vocals.strip(),
                                  ChannelStripProcessor::volumeParameter, 0.4f, 0.2f, 0.8f },
                                { Score::Automation::Destination::Program, &keys, keys.channel()->inserts[0].plugin, 5,
                                  0.0f, 0.0f, 0.0f } });
        static_cast<Audio::AutomationTrackProcessor&>(*faders.processor())
            .learn({ std::string("Gone"), Midi::Message::inline_message(0xB1, 74, 0) });

        auto& mixer = *song->mixer;
        gainOf(*mixer.connect(vocals.channel()->audioOutputs.at(0), engine.patchbay.master(), {}, {}))
            .setParameterValue(ChannelStripProcessor::volumeParameter, 0.5f);
        mixer.connect(keys.channel()->audioOutputs.at(0), engine.patchbay.master(), {}, {});
        mixer.connect(arp.channel()->midiOutputs.at(0), keys.channel()->midiInputs.at(0), {}, {});
        // Cables whose other end is gone keep its id and name.
        auto* fromGone = mixer.connect(nullptr, vocals.channel()->audioInputs.at(0), "Desk In 3/4", {});
        fromGone->sourceId = Application::Object::genIdFromName("Desk In 3/4");
        fromGone->volume = 0.25f;
        auto* toGone = mixer.connect(keys.channel()->audioOutputs.at(0), nullptr, {}, "Desk Out 5/6");
        toGone->destinationId = Application::Object::genIdFromName("Desk Out 5/6");
        toGone->volume = 0.125f;
    }
};

TEST_F(SongNames, EveryNameOfTheTableIsWrittenAndEveryValueWrittenIsReadBack)
{
    fill_every_field();
    const auto first = package("Every field");
    song->saveAs("Every field", first);
    song.reset();
    const auto firstText = text_of(Application::song_package::project_file(first));

    // A name of the table that no writer writes, or that a writer spells its own way, is missing here.
    const auto root = juce::parseXML(firstText);
    ASSERT_NE(root, nullptr);
    const names_in_file found(*root);
    for (const auto* name : names::all)
        EXPECT_TRUE(found.tags.count(name->toString()) + found.attributes.count(name->toString()) > 0)
            << "no element or attribute \"" << name->toString() << "\" in the saved song";
    for (const auto* name : names::parts::all)
        EXPECT_TRUE(found.objectNames.count(name->toString()) > 0) << "no part named \"" << name->toString() << "\"";

    // A reader that misses a name reads its value as absent, and the second save writes the default.
    const auto second = fresh_folder("song-names") / "Every field.vyr";
    copy_folder(first, second);
    auto opened = open(second);
    const auto secondFile = Application::song_package::project_file(second);
    fs::remove(secondFile); // the file compared is the one this save writes
    opened->save();
    EXPECT_EQ(first_difference(firstText, text_of(secondFile)), "");
}

} // namespace
