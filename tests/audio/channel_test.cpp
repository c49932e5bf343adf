// Channels as the track types wire them, insert chains of real plug-ins from
// Debian (LV2), bypassing inserts, and the slots of plug-ins that are gone.
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/insert.h"
#include "audio/insert_processor.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/device_doubles.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Audio::Track;
using NodeID = juce::AudioProcessorGraph::NodeID;

constexpr const char* piano = "http://drobilla.net/plugins/mda/Piano";
constexpr const char* overdrive = "http://drobilla.net/plugins/mda/Overdrive";
constexpr const char* limiter = "http://drobilla.net/plugins/mda/Limiter";

/// Files plug-ins in the engine's known list, as a scan would (each new one
/// goes first); their indices there once all are filed. Throws for a plug-in
/// that is not installed.
std::vector<int> know(Audio::Context& context, std::vector<juce::String> identifiers)
{
    for (auto* format : context.formatManager.getFormats())
        if (format->getName() == "LV2")
            for (const auto& identifier : identifiers)
            {
                juce::OwnedArray<juce::PluginDescription> found;
                format->findAllTypesForFile(found, identifier);
                if (!found.isEmpty())
                    context.knownPlugins.addType(*found[0]);
            }
    std::vector<int> indices;
    const auto types = context.knownPlugins.getTypes();
    for (const auto& identifier : identifiers)
    {
        int index = -1;
        for (int i = 0; i < types.size(); ++i)
            if (types[i].fileOrIdentifier == identifier)
                index = i;
        if (index < 0)
            throw std::runtime_error("not installed: " + identifier.toStdString());
        indices.push_back(index);
    }
    return indices;
}

bool joined(juce::AudioProcessorGraph& graph, std::uint32_t from, int fromPin, std::uint32_t to, int toPin)
{
    return graph.isConnected({ { NodeID { from }, fromPin }, { NodeID { to }, toPin } });
}

class Channels : public testing::Test
{
protected:
    Channels()
    {
        s.input.clear();
        juce::FloatVectorOperations::fill(s.input.getWritePointer(0), 0.5f, s.input.getNumSamples());
        juce::FloatVectorOperations::fill(s.input.getWritePointer(1), 0.25f, s.input.getNumSamples());
    }

    Audio::Terminal* stereoInput()
    {
        for (auto& terminal : s.patchbay.audioInputs)
            if (terminal->pins.size() == 2)
                return terminal.get();
        return nullptr;
    }

    vyr::test::offline_song s { 48000.0, 512 };
};

TEST_F(Channels, EachTrackTypeWiresItsNodesAndItsEmptyChain)
{
    using C = Audio::CableType;
    struct Case
    {
        Track::Type type;
        C cableType;
        bool audio;      // P and G, G and S joined by audio pins
        bool midiIn;     // P to G by MIDI
        bool midiOut;    // G to S by MIDI
        bool chainJoined;
    };
    const Case cases[] = {
        { Track::audio, C::stereo, true, false, false, true },
        { Track::instrument, C::stereo, false, true, false, false },
        { Track::midi, C::midi, false, true, true, true },
        // Wired as midi, but the graph refuses P to G: automation processors produce no MIDI.
        { Track::command, C::command, false, false, true, false },
        { Track::control, C::command, false, false, true, false },
    };
    for (const auto& c : cases)
    {
        Track& track = s.song->create_track(c.type);
        Audio::Channel& channel = *track.channel();
        EXPECT_EQ(channel.cableType, c.cableType) << c.type;
        auto& graph = s.context.graph;
        const std::uint32_t p = channel.audioInputs.at(0)->nodeId;
        const std::uint32_t g = channel.innerNodeId;
        const std::uint32_t strip = channel.audioOutputs.at(0)->nodeId;
        EXPECT_EQ(channel.midiInputs.at(0)->nodeId, p);
        EXPECT_EQ(channel.midiOutputs.at(0)->nodeId, strip);
        EXPECT_NE(channel.channelStripProcessor(), nullptr);
        EXPECT_EQ(joined(graph, p, 1, g, 1), c.audio) << c.type;
        EXPECT_EQ(joined(graph, g, 0, strip, 0), c.audio || c.type == Track::instrument) << c.type;
        EXPECT_EQ(joined(graph, p, Audio::midiPin, g, Audio::midiPin), c.midiIn) << c.type;
        EXPECT_EQ(joined(graph, g, Audio::midiPin, strip, Audio::midiPin), c.midiOut) << c.type;
        ASSERT_EQ(channel.chain.size(), 2u);
        const auto& in = channel.chain.front();
        const auto& out = channel.chain.back();
        const bool chainJoined = joined(*channel.innerGraph, in.nodeId, 0, out.nodeId, 0)
                                 || joined(*channel.innerGraph, in.nodeId, Audio::midiPin, out.nodeId, Audio::midiPin);
        EXPECT_EQ(chainJoined, c.chainJoined) << c.type;
    }
}

TEST_F(Channels, InsertsTakeOverTheJoinTheyArePutInto)
{
    const auto known = know(s.context, { piano, overdrive });
    const int pianoIndex = known[0];
    const int overdriveIndex = known[1];
    Track& track = s.song->create_track(Track::instrument);
    Audio::Channel& channel = *track.channel();
    EXPECT_TRUE(channel.can_emplace_insert(0, pianoIndex, false));
    EXPECT_FALSE(channel.can_emplace_insert(0, overdriveIndex, false)); // takes no MIDI
    EXPECT_THROW(channel.can_emplace_insert(5, pianoIndex, false), std::out_of_range);

    channel.emplace_insert(0, std::make_unique<Audio::Insert>(&channel, pianoIndex, s.context));
    const auto in = channel.chain.front().nodeId;
    const auto out = channel.chain.back().nodeId;
    const auto keys = channel.inserts[0].nodeId;
    auto& inner = *channel.innerGraph;
    EXPECT_TRUE(joined(inner, in, Audio::midiPin, keys, Audio::midiPin));
    EXPECT_TRUE(joined(inner, keys, 1, out, 1));

    channel.emplace_insert(1, std::make_unique<Audio::Insert>(&channel, overdriveIndex, s.context));
    const auto drive = channel.inserts[1].nodeId;
    EXPECT_FALSE(joined(inner, keys, 0, out, 0));
    EXPECT_TRUE(joined(inner, keys, 0, drive, 0));
    EXPECT_TRUE(joined(inner, drive, 1, out, 1));
    EXPECT_TRUE(channel.can_emplace_insert(1, overdriveIndex, true)); // replacing the last judges against the output

    // Without the instrument, MIDI meets an audio input: nothing is joined and the channel is silent.
    channel.erase_insert(&channel.inserts[0]);
    ASSERT_EQ(channel.chain.size(), 3u);
    EXPECT_FALSE(joined(inner, in, Audio::midiPin, drive, Audio::midiPin));
    EXPECT_FALSE(joined(inner, in, 0, drive, 0));
    EXPECT_FALSE(s.context.graph.isSuspended());
}

TEST_F(Channels, AChainOfTwoRealPluginsProcessesAndBypassedPassesTheInputUnchanged)
{
    const auto known = know(s.context, { overdrive, limiter });
    Track& track = s.song->create_track(Track::audio);
    track.processor()->audition = true;
    auto& mixer = *s.song->mixer;
    mixer.connect(stereoInput(), track.channel()->audioInputs.at(0), {}, {});
    mixer.connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    Audio::Channel& channel = *track.channel();
    channel.emplace_insert(0, std::make_unique<Audio::Insert>(&channel, known[0], s.context));
    channel.emplace_insert(1, std::make_unique<Audio::Insert>(&channel, known[1], s.context));
    ASSERT_EQ(channel.chain.size(), 4u);

    s.blocks(4);
    const float wet = s.output.getSample(0, 300);
    EXPECT_TRUE(std::isfinite(wet));
    EXPECT_GT(std::abs(wet), 1e-3f);
    EXPECT_GT(std::abs(wet - 0.5f), 1e-3f); // processed, not the dry signal

    for (auto& insert : channel.inserts)
        insert->setEnabled(false);
    s.block(512);
    for (const int i : { 0, 1, 255, 511 })
    {
        EXPECT_EQ(s.output.getSample(0, i), 0.5f) << i;
        EXPECT_EQ(s.output.getSample(1, i), 0.25f) << i;
    }
    for (auto& insert : channel.inserts)
        insert->finishSwitchingOff();
    for (auto& insert : channel.inserts)
        insert->setEnabled(true);
    s.blocks(2);
    EXPECT_GT(std::abs(s.output.getSample(0, 300) - 0.5f), 1e-3f); // processed again
}

TEST_F(Channels, SwitchingAnInstrumentOffEndsItsNotes)
{
    const int pianoIndex = know(s.context, { piano })[0];
    const auto level = [](const juce::AudioBuffer<float>& buffer) { return buffer.getRMSLevel(0, 0, buffer.getNumSamples()); };
    // Two slots of one instrument, a note held on each; one is switched off and on again.
    Track& track = s.song->create_track(Track::instrument);
    Audio::Channel& channel = *track.channel();
    channel.emplace_insert(0, std::make_unique<Audio::Insert>(&channel, pianoIndex, s.context));
    channel.emplace_insert(1, std::make_unique<Audio::Insert>(&channel, pianoIndex, s.context));
    std::vector<juce::AudioProcessor*> slots;
    for (auto& insert : channel.inserts)
        slots.push_back(channel.innerGraph->getNodeForId(NodeID { insert->nodeId })->getProcessor());
    juce::AudioBuffer<float> buffer(2, 512);
    const auto run = [&](juce::AudioProcessor& slot, bool noteOn) {
        buffer.clear();
        juce::MidiBuffer midi;
        if (noteOn)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        slot.processBlock(buffer, midi);
        return level(buffer);
    };
    for (auto* slot : slots)
    {
        slot->prepareToPlay(48000.0, 512);
        EXPECT_GT(run(*slot, true), 1e-3f);
    }
    Audio::Insert& switched = channel.inserts[1];
    switched.setEnabled(false);
    EXPECT_EQ(run(*slots[1], false), 0.0f); // the notes-off block; a switched-off instrument is silent
    switched.finishSwitchingOff();
    switched.setEnabled(true);
    for (int i = 0; i < 3; ++i)
    {
        run(*slots[0], false);
        run(*slots[1], false);
    }
    EXPECT_GT(run(*slots[0], false), 1e-3f);  // the held note still sounds
    EXPECT_LT(run(*slots[1], false), 1e-5f);  // the switched slot's note ended
}

TEST_F(Channels, AnInsertOfAMissingPluginKeepsWhatTheSongSaysOfIt)
{
    Track& track = s.song->create_track(Track::audio);
    Audio::Channel& channel = *track.channel();
    juce::PluginDescription gone;
    gone.name = "Vintage Verb";
    gone.pluginFormatName = "VST3";
    gone.fileOrIdentifier = "/nowhere/Vintage Verb.vst3";
    gone.numInputChannels = 2;
    gone.numOutputChannels = 2;
    const std::string state = "5.ABCDEFH";
    channel.emplace_insert(0, std::make_unique<Audio::Insert>(Application::Object::genRandomId(), &channel, gone, 2, 6,
                                                              state, s.context));
    Audio::Insert& insert = channel.inserts[0];
    EXPECT_TRUE(insert.isSubstitute());
    EXPECT_FALSE(insert.enabled.load());
    const auto element = insert.write();
    EXPECT_EQ(element->getStringAttribute("fxState").toStdString(), state);
    EXPECT_EQ(element->getIntAttribute("inputs"), 2);
    EXPECT_EQ(element->getIntAttribute("outputs"), 6);
    juce::PluginDescription written;
    ASSERT_TRUE(written.loadFromXml(*element->getChildByName("PLUGIN")));
    EXPECT_TRUE(written.isDuplicateOf(gone));

    // A state that claims more bytes than it carries never reaches a plug-in.
    EXPECT_THROW(Audio::Insert(Application::Object::genRandomId(), &channel, s.context.customPlugins.descriptions[1], 0, 2,
                               "99999999.ABCD", s.context),
                 std::exception);
}

TEST_F(Channels, ReadingASongOpensNoMidiPortAndABadReadLeavesNothingBehind)
{
    vyr::test::fake_midi_ports ports;
    ports.inputPorts.add({ "Keys", "alsa-keys" });
    ports.outputPorts.add({ "Synth", "alsa-synth" });
    Track& track = s.song->create_track(Track::instrument);
    track.channel()->emplace_insert(0, std::make_unique<Audio::Insert>(track.channel(), -2, s.context));
    auto saved = s.song->write();
    // Strip "hwIoIx" from every terminal: a missing number reads as 0, which
    // would name the first MIDI port.
    std::function<void(juce::XmlElement&)> strip = [&](juce::XmlElement& element) {
        if (element.getTagName() == "terminal")
            element.removeAttribute("hwIoIx");
        for (auto* child : element.getChildIterator())
            strip(*child);
    };
    strip(*saved);
    const auto folder = s.song->folder();
    s.song.reset();
    ports.enabled.clear();
    s.song = std::make_unique<Application::Document>(saved.get(), s.context, s.patchbay, folder, nullptr);
    EXPECT_TRUE(ports.enabled.empty());
    Audio::Channel& read = s.song->mixer->channels[0];
    EXPECT_EQ(read.midiInputs.at(0)->midiPort, nullptr);
    EXPECT_EQ(read.midiInputs.at(0)->hwIoIx, -1);

    // A state that fails to load ends the read with its message, and what was built goes again.
    std::function<void(juce::XmlElement&)> spoil = [&](juce::XmlElement& element) {
        if (element.getTagName() == "insert")
            element.setAttribute("fxState", "40.AB");
        for (auto* child : element.getChildIterator())
            spoil(*child);
    };
    auto bad = s.song->write();
    spoil(*bad);
    s.song.reset();
    try
    {
        Application::Document broken(bad.get(), s.context, s.patchbay, folder, nullptr);
        ADD_FAILURE() << "a bad state was accepted";
    }
    catch (const std::exception& error)
    {
        EXPECT_STREQ(error.what(), "The project file is corrupted: track \"Track\": unable to load state");
    }
    EXPECT_TRUE(s.patchbay.master()->cables.empty());
    s.blocks(2); // the engine plays on without the half-read song
}

TEST(PluginKeys, OnePluginInTwoFormatsIsTwoEntries)
{
    Audio::Context context { Audio::Context::NoDevice {} };
    const auto add = [&](const char* name, const char* format, const char* file) {
        juce::PluginDescription description;
        description.name = name;
        description.pluginFormatName = format;
        description.fileOrIdentifier = file;
        context.knownPlugins.addType(description);
    };
    add("Reverb", "VST", "/a/Reverb.so");
    add("Reverb", "VST3", "/a/Reverb.vst3");
    add("Reverb", "LV2", "urn:reverb");
    add("reverb", "VST", "/b/reverb.so");
    const auto map = Audio::third_party_plugin_name_to_id_map(context);
    const auto types = context.knownPlugins.getTypes();
    const auto indexOf = [&](const char* file) {
        for (int i = 0; i < types.size(); ++i)
            if (types[i].fileOrIdentifier == file)
                return i;
        return -100;
    };
    EXPECT_EQ(map.at("REVERB (VST3)"), indexOf("/a/Reverb.vst3"));
    EXPECT_EQ(map.at("REVERB (LV2)"), indexOf("urn:reverb"));
    EXPECT_EQ(map.at("REVERB (VST)"), std::max(indexOf("/a/Reverb.so"), indexOf("/b/reverb.so"))); // the later wins
    EXPECT_EQ(map.at("METRONOME"), -1);
    EXPECT_EQ(map.at("TEST NOTE"), -2);
    EXPECT_EQ(map.size(), 5u);
}

} // namespace
