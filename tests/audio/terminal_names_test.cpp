// Default names of terminals, the packed names MIDI events carry, and the
// user's hardware names and flags as the settings keep them.
#include "audio/context.h"
#include "audio/midi_event.h"
#include "audio/terminal_names.h"
#include "audio/user_hardware_names.h"
#include "audio/channel.h"
#include "audio/track.h"
#include "tests/support/device_doubles.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

namespace {

using Audio::CableType;
using Audio::Terminal;

TEST(TerminalNames, HardwareTerminalsAreNamedAfterTheDeviceAndTheirChannels)
{
    vyr::test::fake_midi_ports ports;
    ports.inputPorts.add({ "Keys", "k" });
    ports.outputPorts.add({ "Synth", "s" });
    struct Case
    {
        const char* device;
        CableType kind;
        int type;
        bool isInput;
        int index;
        int hwIoIx;
        std::string name;
    };
    const Case cases[] = {
        { "Desk", CableType::stereo, Terminal::audio, false, 0, 0, "Master" },
        { "Desk", CableType::stereo, Terminal::audio, false, 0, 2, "Desk Out (Stereo) 3/4" }, // index 0, not pair 1/2
        { "Desk", CableType::stereo, Terminal::audio, false, 3, 2, "Desk Out (Stereo) 3/4" },
        { "Line Output", CableType::mono, Terminal::audio, false, 1, 0, "Line Output (Mono) 1" },
        { "Desk", CableType::mono, Terminal::audio, true, 1, 1, "Desk In (Mono) 2" },
        { "Studio Interface", CableType::stereo, Terminal::audio, true, 0, 0, "Studio Interface (Stereo) 1/2" },
        { "Desk", CableType::midi, Terminal::midi, true, 0, 0, "Keys" },
        { "Desk", CableType::midi, Terminal::midi, false, 0, 0, "Synth" },
        { "Desk", CableType::midi, Terminal::midi, true, 0, 5, "" }, // a port that is not there
    };
    for (const auto& c : cases)
    {
        Audio::Context context { Audio::Context::NoDevice {} };
        context.deviceManager.addAudioDeviceType(std::make_unique<vyr::test::fake_audio_device_type>(
            std::vector<vyr::test::fake_device_spec> { { c.device, 4, 4 } }));
        context.deviceManager.setCurrentAudioDeviceType(vyr::test::fake_audio_device_type::typeName, true);
        ASSERT_EQ(vyr::test::open_fake_device(context.deviceManager, c.device), "");
        EXPECT_EQ(Audio::patchbayTermName(c.index, c.kind, c.type, c.isInput, c.hwIoIx, context), c.name) << c.name;
        context.deviceManager.closeAudioDevice();
    }
}

TEST(TerminalNames, ChannelTerminalsAreMainAuxAndMidi)
{
    vyr::test::offline_song s;
    Audio::Track& track = s.song->create_track(Audio::Track::instrument);
    auto& bay = track.channel()->audioInputs;
    EXPECT_EQ(Audio::termName(bay, 0, CableType::stereo, Terminal::audio, true, -1, s.context), "Main");
    EXPECT_EQ(Audio::termName(bay, 3, CableType::mono, Terminal::audio, true, -1, s.context), "Aux 3");
    EXPECT_EQ(Audio::termName(bay, 0, CableType::midi, Terminal::midi, true, -1, s.context), "MIDI");
    EXPECT_EQ(Audio::termName(bay, 3, CableType::midi, Terminal::midi, false, -1, s.context), "MIDI 3");
    // The bay's naming rule: a second "Main" is "Main 2", renaming to one's own name keeps it.
    auto& second = bay.adopt(std::make_unique<Terminal>(bay, 0, Terminal::audio, true, std::vector<int> { 0 }, -1, s.context));
    auto& third = bay.adopt(std::make_unique<Terminal>(bay, 0, Terminal::audio, true, std::vector<int> { 0 }, -1, s.context));
    EXPECT_EQ(second.name(), "Main 2");
    EXPECT_EQ(third.name(), "Main 3");
    second.setName("Main 2");
    EXPECT_EQ(second.name(), "Main 2");
}

TEST(TerminalNames, PackedNamesKeepTheHeadAndTheTailOfTheName)
{
    const std::string thirtyOne(31, 'a');
    std::string thirtyTwo;
    for (int i = 1; i <= 32; ++i)
        thirtyTwo += static_cast<char>('A' + (i % 26));
    struct Case
    {
        std::string name;
        std::string packed;
    };
    const Case cases[] = {
        { "All MIDI Inputs", std::string("All MID") + std::string(16, '\0') + "I Inputs" },
        { thirtyOne, thirtyOne },
        { thirtyTwo, thirtyTwo.substr(0, 15) + thirtyTwo.substr(16) }, // characters 1-15 and 17-32
        { "", std::string(31, '\0') },
    };
    for (const auto& c : cases)
    {
        const auto packed = Midi::hardware_input_t::pack(c.name);
        EXPECT_TRUE(packed.present);
        EXPECT_EQ(std::string(packed.name.data(), packed.name.size()), c.packed) << c.name;
    }
}

TEST(UserHardwareNames, EntriesAreAddedChangedAndDroppedWhenBackAtTheirDefaults)
{
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("names.settings");
    juce::PropertiesFile::Options options;
    juce::PropertiesFile settings(file, options);
    Audio::UserHardwareNames names(settings);
    using Entry = Audio::UserHardwareNames::Entry;
    const auto entries = [&] {
        const auto map = juce::parseXML(settings.getValue("userHwIONameMap"));
        return map != nullptr ? map->getNumChildElements() : -1;
    };

    EXPECT_EQ(names.get("Desk In (Mono) 1"), (Entry { "Desk In (Mono) 1", true })); // no map at all
    const std::string desk = "Desk In (Mono) 1";
    struct Step
    {
        std::function<void()> change;
        std::string key;
        Entry read;
        int stored;
    };
    const Step steps[] = {
        { [&] { names.setName(desk, "Vocal"); }, desk, { "Vocal", true }, 1 },
        { [&] { names.setEnabled(desk, false); }, desk, { "Vocal", false }, 1 },
        { [&] { names.setName(desk, desk); }, desk, { desk, false }, 1 }, // disabled: kept
        { [&] { names.setEnabled(desk, true); }, desk, { desk, true }, 0 }, // back at its defaults: gone
        { [&] { names.setEnabled("Keys", true); }, "Keys", { "Keys", true }, 1 }, // added even when it says nothing
        { [&] { names.forget("Keys"); }, "Keys", { "Keys", true }, 0 },
    };
    int index = 0;
    for (const auto& step : steps)
    {
        step.change();
        EXPECT_EQ(names.get(step.key), step.read) << index;
        EXPECT_EQ(entries(), step.stored) << index;
        ++index;
    }

    // A value that is not XML counts as no map; the next setter replaces it.
    settings.setValue("userHwIONameMap", "not xml");
    EXPECT_EQ(names.get("Keys"), (Entry { "Keys", true }));
    names.setName("Keys", "Piano");
    EXPECT_EQ(names.get("Keys"), (Entry { "Piano", true }));
    EXPECT_EQ(juce::parseXML(settings.getValue("userHwIONameMap"))->getTagName(), "userHwIONameMap");
    // An entry without "enabled" reads as enabled.
    settings.setValue("userHwIONameMap", "<userHwIONameMap><x original=\"Pads\" override=\"Drums\"/></userHwIONameMap>");
    EXPECT_EQ(names.get("Pads"), (Entry { "Drums", true }));
    file.deleteFile();
}

} // namespace
