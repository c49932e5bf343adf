// The device-change transaction against a device manager double offering
// several devices, rates and buffer sizes, and MIDI ports of the test's
// making: the hardware terminals it builds, the song cables it keeps across
// changes by terminal name, and what a failure leaves behind.
#include "application/document.h"
#include "audio/automation_track_processor.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/connect_terminals.h"
#include "audio/context.h"
#include "audio/midi_terminal_processor.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/device_doubles.h"

#include <gtest/gtest.h>

namespace {

using Audio::Terminal;
using vyr::test::fake_audio_device;
using vyr::test::fake_device_spec;

struct terminal_row
{
    std::string name;
    int terminalNum;
    std::vector<int> pins;
    int hwIoIx;
    friend bool operator==(const terminal_row&, const terminal_row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const terminal_row& row)
    {
        out << row.name << " #" << row.terminalNum << " hw " << row.hwIoIx << " pins";
        for (const int pin : row.pins)
            out << " " << pin;
        return out;
    }
};

std::vector<terminal_row> rows(const Audio::TerminalBay& bay)
{
    std::vector<terminal_row> result;
    for (const auto& terminal : bay)
        result.push_back({ terminal->name(), terminal->terminalNum, terminal->pins, terminal->hwIoIx });
    return result;
}

/// The id derived from a name while no other object holds it.
Application::uuid nameId(const std::string& name)
{
    std::uint64_t h = 10007;
    for (const unsigned char c : name)
        h = h * 127 + c;
    Application::uuid id {};
    for (int i = 0; i < 8; ++i)
        id.data[i] = static_cast<std::uint8_t>(h >> (8 * i));
    return id;
}

Terminal* named(Audio::TerminalBay& bay, const std::string& name)
{
    for (auto& terminal : bay)
        if (terminal->name() == name)
            return terminal.get();
    return nullptr;
}

class DeviceChange : public testing::Test
{
protected:
    DeviceChange()
    {
        ports.inputPorts.add({ "Keys", "alsa-keys" });
        ports.inputPorts.add({ "Pads", "alsa-pads" });
        ports.outputPorts.add({ "Synth", "alsa-synth" });
        context.deviceManager.addAudioDeviceType(std::make_unique<vyr::test::fake_audio_device_type>(
            std::vector<fake_device_spec> { { "Desk", 2, 2 },
                                            { "Studio Interface", 4, 4 },
                                            { "Trio", 3, 2 },
                                            { "Broken", 2, 2, { 48000.0 }, { 256 }, "The device is busy" } }));
        context.deviceManager.setCurrentAudioDeviceType(vyr::test::fake_audio_device_type::typeName, true);
        EXPECT_EQ(vyr::test::open_fake_device(context.deviceManager, "Desk"), "");
    }
    ~DeviceChange() override
    {
        song.reset();
        patchbay.reset();
        context.deviceManager.closeAudioDevice();
    }

    /// Switches the device inside the transaction, as the preferences do.
    void switchTo(const juce::String& device, double rate = 48000.0, int block = 256)
    {
        patchbay->apply_audio_changes([&] {
            const auto error = vyr::test::open_fake_device(context.deviceManager, device, rate, block);
            if (error.isNotEmpty())
                throw std::runtime_error(error.toStdString());
        });
    }

    void makeSong()
    {
        song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "song", nullptr, context,
                                                       *patchbay);
        song->attached.store(true);
    }

    vyr::test::fake_midi_ports ports;
    Audio::Context context { Audio::Context::NoDevice {} };
    std::unique_ptr<Audio::Patchbay> patchbay;
    std::unique_ptr<Application::Document> song;

    void start()
    {
        patchbay = std::make_unique<Audio::Patchbay>(context);
        patchbay->reset();
    }
};

TEST_F(DeviceChange, BuildsTheHardwareTerminalsOfTheDeviceAndThePorts)
{
    start();
    using R = terminal_row;
    EXPECT_EQ(rows(patchbay->audioInputs), (std::vector<R> { { "Desk In (Mono) 1", 0, { 0 }, 0 },
                                                             { "Desk In (Mono) 2", 1, { 1 }, 1 },
                                                             { "Desk In (Stereo) 1/2", 2, { 0, 1 }, 0 } }));
    EXPECT_EQ(rows(patchbay->audioOutputs), (std::vector<R> { { "Master", 0, { 0, 1 }, -1 },
                                                              { "Desk Out (Mono) 1", 1, { 0 }, 0 },
                                                              { "Desk Out (Mono) 2", 2, { 1 }, 1 } }));
    EXPECT_EQ(rows(patchbay->midiInputs), (std::vector<R> { { "Keys", 0, { Audio::midiPin }, 0 },
                                                            { "Pads", 1, { Audio::midiPin }, 1 },
                                                            { "All MIDI Inputs", -1, { Audio::midiPin }, -1 } }));
    EXPECT_EQ(rows(patchbay->midiOutputs), (std::vector<R> { { "Synth", 0, { Audio::midiPin }, 0 } }));
    // Ids follow the default names, so songs find the terminals in every run.
    EXPECT_EQ(patchbay->master()->id(), nameId("Master"));
    EXPECT_EQ(patchbay->audioInputs[2].id(), nameId("Desk In (Stereo) 1/2"));
    // Each port feeds the merged input; input ports deliver into their collectors.
    const auto* merged = patchbay->allMidiInputs();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(context.graph.isConnected({ { juce::AudioProcessorGraph::NodeID { patchbay->midiInputs[i].nodeId }, Audio::midiPin },
                                                { juce::AudioProcessorGraph::NodeID { merged->nodeId }, Audio::midiPin } }));
    EXPECT_TRUE(ports.enabled["alsa-keys"]);
    EXPECT_NE(ports.collectors["alsa-pads"], nullptr);
    EXPECT_FALSE(context.graph.isSuspended());

    // A third input: the second stereo input takes channels 3 and 4 though the device has no fourth.
    switchTo("Trio");
    EXPECT_EQ(rows(patchbay->audioInputs).back(), (R { "Trio In (Stereo) 3/4", 4, { 2, 3 }, 2 }));
}

TEST_F(DeviceChange, DisabledChannelsGetNoTerminalAndTheMasterFollowsTheFirstEnabledPair)
{
    // The pair 1/2 of outputs is "Master" by its default name; the device's name already says "In".
    Audio::Patchbay::userOverride("Master", false);
    Audio::Patchbay::userOverride("Studio Interface (Mono) 2", false);
    Audio::Patchbay::userOverride("Pads", false);
    start();
    switchTo("Studio Interface");
    const Terminal* master = patchbay->master();
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->id(), nameId("Master"));
    EXPECT_EQ(master->name(), "Studio Interface Out (Stereo) 3/4");
    EXPECT_EQ(master->pins, (std::vector<int> { 2, 3 }));
    EXPECT_EQ(named(patchbay->audioInputs, "Studio Interface (Mono) 2"), nullptr);
    EXPECT_NE(named(patchbay->audioInputs, "Studio Interface (Mono) 3"), nullptr);
    // A disabled MIDI input has its terminal, but its device is switched off by its identifier.
    EXPECT_NE(named(patchbay->midiInputs, "Pads"), nullptr);
    EXPECT_FALSE(ports.enabled["alsa-pads"]);
    EXPECT_TRUE(ports.enabled["alsa-keys"]);
    for (const char* name : { "Master", "Studio Interface (Mono) 2", "Pads" })
        Audio::Patchbay::userOverride(name, true);
}

TEST_F(DeviceChange, SongCablesFollowTheirTerminalsByNameAcrossDevices)
{
    start();
    makeSong();
    Audio::Track& track = song->create_track(Audio::Track::audio);
    track.processor()->audition = true;
    Audio::Track& other = song->create_track(Audio::Track::audio);
    for (Audio::Track* userNamed : { &track, &other })
        userNamed->manualName = true;
    auto& mixer = *song->mixer;
    Terminal* deskIn = named(patchbay->audioInputs, "Desk In (Stereo) 1/2");
    Audio::Cable* input = mixer.connect(deskIn, track.channel()->audioInputs.at(0), {}, {});
    input->volume = 0.5f;
    dynamic_cast<Audio::ChannelStripProcessor*>(
        context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { input->gainNodeId })->getProcessor())
        ->setParameterValue(1, 0.5f);
    mixer.connect(track.channel()->audioOutputs.at(0), patchbay->master(), {}, {});
    Audio::Cable* between = mixer.connect(track.channel()->audioOutputs.at(0), other.channel()->audioInputs.at(0), {}, {});
    const auto cableTo = [&](const std::string& hardware) -> Audio::Cable* {
        for (auto& cable : *mixer.cables)
            if ((cable->source != nullptr && cable->source->name() == hardware)
                || (cable->destination != nullptr && cable->destination->name() == hardware)
                || cable->missingSourceTerminalName == hardware || cable->missingDestTerminalName == hardware)
                return cable.get();
        return nullptr;
    };

    // Another buffer size: new cable objects between the same terminals, with their volume.
    switchTo("Desk", 48000.0, 64);
    Audio::Cable* relinked = cableTo("Desk In (Stereo) 1/2");
    ASSERT_NE(relinked, nullptr);
    EXPECT_EQ(relinked->source, named(patchbay->audioInputs, "Desk In (Stereo) 1/2"));
    EXPECT_EQ(relinked->destination, track.channel()->audioInputs.at(0));
    EXPECT_NEAR(relinked->currentVolume(), 0.5f, 1e-6f);
    EXPECT_EQ(mixer.cables->size(), 3u);
    EXPECT_NE(std::find_if(mixer.cables->begin(), mixer.cables->end(), [&](auto& c) { return c.get() == between; }),
              mixer.cables->end()); // a cable between channels is untouched

    // Another device: the input's name is gone, the cable keeps it; Master is there on every device.
    switchTo("Studio Interface");
    Audio::Cable* dangling = cableTo("Desk In (Stereo) 1/2");
    ASSERT_NE(dangling, nullptr);
    EXPECT_EQ(dangling->source, nullptr);
    EXPECT_EQ(dangling->missingSourceTerminalName, "Desk In (Stereo) 1/2");
    EXPECT_NEAR(dangling->currentVolume(), 0.5f, 1e-6f);
    EXPECT_EQ(cableTo("Master")->destination, patchbay->master());

    // Back: linked again by name, and the signal flows from the device's inputs to its outputs.
    switchTo("Desk");
    Audio::Cable* back = cableTo("Desk In (Stereo) 1/2");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->source, named(patchbay->audioInputs, "Desk In (Stereo) 1/2"));
    EXPECT_NEAR(back->currentVolume(), 0.5f, 1e-6f);
    EXPECT_NE(back->gainNodeId, Audio::Cable::noNode);
    juce::AudioBuffer<float> in(2, 256);
    in.clear();
    juce::FloatVectorOperations::fill(in.getWritePointer(0), 0.5f, 256);
    ASSERT_NE(fake_audio_device::current, nullptr);
    for (int i = 0; i < 3; ++i)
        fake_audio_device::current->runBlock(&in);
    const auto& out = fake_audio_device::current->runBlock(&in);
    EXPECT_GT(out.getMagnitude(0, 0, 256), 0.0f);
}

TEST_F(DeviceChange, LearnedMidiInputsOfAutomationTracksFollowTheirPortsByName)
{
    start();
    makeSong();
    auto& control = dynamic_cast<Audio::AutomationTrackProcessor&>(*song->create_track(Audio::Track::control).processor());
    control.learn({ named(patchbay->midiInputs, "Keys"), Midi::Message::inline_message(0xB0, 1, 0) });
    control.learn({ named(patchbay->midiInputs, "Pads"), Midi::Message::inline_message(0x90, 36, 0) });

    // The pads are unplugged: the terminals are made anew, the keys found again, the pads kept by name.
    ports.inputPorts.remove(1);
    switchTo("Desk", 48000.0, 128);
    const auto gone = control.filter();
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(std::get<Terminal*>(gone[0].terminal), named(patchbay->midiInputs, "Keys"));
    EXPECT_EQ(std::get<std::string>(gone[1].terminal), "Pads");

    // Plugged in again: the name turns back into the new terminal.
    ports.inputPorts.add({ "Pads", "alsa-pads" });
    switchTo("Desk");
    const auto back = control.filter();
    EXPECT_EQ(std::get<Terminal*>(back[0].terminal), named(patchbay->midiInputs, "Keys"));
    EXPECT_EQ(std::get<Terminal*>(back[1].terminal), named(patchbay->midiInputs, "Pads"));
}

TEST_F(DeviceChange, AnUnnamedAudioTrackCabledFromAnInputTakesTheInputsDisplayName)
{
    start();
    makeSong();
    Audio::Track& unnamed = song->create_track(Audio::Track::audio);
    Audio::Track& bass = song->create_track(Audio::Track::audio);
    unnamed.manualName = false;
    bass.manualName = true;
    bass.setName("Bass");
    Audio::Patchbay::userOverride("Desk In (Stereo) 1/2", std::string("Vocal Mic"));
    switchTo("Desk"); // the packed names follow the user's names at a change
    Terminal* deskIn = named(patchbay->audioInputs, "Desk In (Stereo) 1/2");
    Audio::connect_terminals(*song->mixer, deskIn, unnamed.channel()->audioInputs.at(0), {}, {});
    Audio::connect_terminals(*song->mixer, deskIn, bass.channel()->audioInputs.at(0), {}, {});
    EXPECT_EQ(unnamed.name(), "Vocal Mic");
    EXPECT_EQ(unnamed.channel()->name(), "Vocal Mic");
    EXPECT_EQ(bass.name(), "Bass");
    EXPECT_EQ(deskIn->inlineName, Midi::hardware_input_t::pack("Vocal Mic"));
    Audio::Patchbay::userOverride("Desk In (Stereo) 1/2", std::string("Desk In (Stereo) 1/2"));
}

TEST_F(DeviceChange, ADeviceThatFailsToOpenLeavesAWorkingGraphAndAClearError)
{
    start();
    makeSong();
    Audio::Track& track = song->create_track(Audio::Track::audio);
    auto& mixer = *song->mixer;
    mixer.connect(named(patchbay->audioInputs, "Desk In (Stereo) 1/2"), track.channel()->audioInputs.at(0), {}, {});
    mixer.connect(track.channel()->audioOutputs.at(0), patchbay->master(), {}, {});

    EXPECT_THROW(
        {
            try
            {
                switchTo("Broken");
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "The device is busy");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_FALSE(context.graph.isSuspended());
    EXPECT_EQ(mixer.cables->size(), 2u); // kept, with their hardware ends missing and named
    for (auto& cable : *mixer.cables)
        EXPECT_TRUE(cable->source == nullptr || cable->destination == nullptr);
    EXPECT_NE(patchbay->allMidiInputs(), nullptr); // the MIDI side is built without an audio device

    switchTo("Desk");
    for (auto& cable : *mixer.cables)
        EXPECT_TRUE(cable->source != nullptr && cable->destination != nullptr) << cable->name();

    // The device watch has no caller to tell: its failures are signalled.
    std::vector<std::string> told;
    const boost::signals2::scoped_connection listening = patchbay->failed.connect([&](const std::string& text) { told.push_back(text); });
    context.watchHooks.applyAudioChanges([] { throw std::runtime_error("The device went away"); });
    EXPECT_EQ(told, std::vector<std::string> { "The device went away" });
    EXPECT_FALSE(context.graph.isSuspended());
    EXPECT_NE(patchbay->master(), nullptr);
}

TEST_F(DeviceChange, MidiInputsRecordTheirEventsAndAllMidiInputsMergesThem)
{
    ports.outputPorts.insert(0, { "Gone", "alsa-gone" });
    ports.brokenOutputs.push_back("alsa-gone");
    start();
    EXPECT_EQ(rows(patchbay->midiOutputs), (std::vector<terminal_row> { { "Synth", 0, { Audio::midiPin }, 1 } }));
    ASSERT_NE(fake_audio_device::current, nullptr);
    fake_audio_device::current->runBlock(); // the graph prepares its nodes

    ports.deliver("alsa-keys", juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)));
    ports.deliver("alsa-pads", juce::MidiMessage::noteOn(10, 36, static_cast<juce::uint8>(90)));
    fake_audio_device::current->runBlock();
    Terminal& keys = patchbay->midiInputs[0];
    Terminal& pads = patchbay->midiInputs[1];
    ASSERT_EQ(keys.events.size(), 1u);
    ASSERT_EQ(pads.events.size(), 1u);
    EXPECT_EQ(std::get<Midi::hardware_input_t>(keys.events[0].address), Midi::hardware_input_t::pack("Keys"));
    EXPECT_EQ(pads.events[0].sequence, keys.events[0].sequence + 1);
    EXPECT_EQ(keys.midiPort->received.size(), 1u);
    const auto& merged = patchbay->allMidiInputs()->events;
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].sequence, keys.events[0].sequence);
    EXPECT_EQ(merged[1].sequence, pads.events[0].sequence);

    // The next block holds only that block's messages; the history keeps the last 256.
    for (int i = 0; i < 300; ++i)
        ports.deliver("alsa-keys", juce::MidiMessage::controllerEvent(1, 1, i % 128));
    fake_audio_device::current->runBlock();
    EXPECT_TRUE(pads.events.empty());
    EXPECT_EQ(keys.midiPort->historyCount.load(), 301u);
    const auto& last = keys.midiPort->history[(301 - 1) % Audio::MidiPort::historySize].message;
    EXPECT_EQ(last.byte(2), 299 % 128);

    juce::PluginDescription description;
    dynamic_cast<juce::AudioPluginInstance*>(
        context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { keys.nodeId })->getProcessor())
        ->fillInPluginDescription(description);
    EXPECT_EQ(description.name, "Keys");
    EXPECT_EQ(description.pluginFormatName, "QVP");
    EXPECT_EQ(description.uniqueId, juce::String("Keys").hashCode());
    EXPECT_TRUE(description.isInstrument);
}

TEST_F(DeviceChange, AnOutputThatOpensAtTheProbeButNotAfterIsReported)
{
    ports.flakyOutputs.push_back("alsa-synth");
    patchbay = std::make_unique<Audio::Patchbay>(context);
    EXPECT_THROW(patchbay->reset(), std::runtime_error);
    EXPECT_TRUE(patchbay->midiOutputs.empty());
    EXPECT_FALSE(context.graph.isSuspended());
    EXPECT_NE(patchbay->master(), nullptr);
}

TEST_F(DeviceChange, RestoringForgetsTheUsersFirstEntryOfEachTerminal)
{
    start();
    auto& settings = Audio::Patchbay::userNamesStore();
    settings.setValue("userHwIONameMap",
                      "<userHwIONameMap>"
                      "<hwIoNameMapping original=\"Desk In (Mono) 1\" override=\"Vocal\" enabled=\"1\"/>"
                      "<hwIoNameMapping original=\"Desk In (Mono) 1\" override=\"Again\" enabled=\"1\"/>"
                      "<hwIoNameMapping original=\"Keys\" override=\"Piano\" enabled=\"1\"/>"
                      "<hwIoNameMapping original=\"Desk Out (Mono) 1\" override=\"Monitor\" enabled=\"1\"/>"
                      "</userHwIONameMap>");
    int changes = 0;
    const boost::signals2::scoped_connection counting = patchbay->changed.connect([&] { ++changes; });
    patchbay->restoreInputSettings();
    EXPECT_EQ(Audio::Patchbay::userOverride("Desk In (Mono) 1").name, "Again"); // a duplicate survives
    EXPECT_EQ(Audio::Patchbay::userOverride("Desk Out (Mono) 1").name, "Monitor");
    patchbay->restoreMidiSettings();
    EXPECT_EQ(Audio::Patchbay::userOverride("Keys").name, "Keys");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(rows(patchbay->midiInputs).back().name, "All MIDI Inputs");
    patchbay->restoreOutputSettings();
    patchbay->restoreInputSettings();
    EXPECT_EQ(juce::parseXML(settings.getValue("userHwIONameMap"))->getNumChildElements(), 0);
    // The display names reach the packed names at the next change.
    Audio::Patchbay::userOverride("Pads", std::string("Drums"));
    patchbay->reset();
    EXPECT_EQ(patchbay->midiInputs[1].name(), "Pads");
    EXPECT_EQ(patchbay->midiInputs[1].inlineName, Midi::hardware_input_t::pack("Drums"));
    Audio::Patchbay::userOverride("Pads", std::string("Pads"));
}

} // namespace
