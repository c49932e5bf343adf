// The hardware terminal lists of the Audio and MIDI tabs: their rows, the
// pending edits they collect, and what Apply and Restore reach in the patch bay.
#include "audio/terminal.h"
#include "ui_toolkit/stage_access.h"
#include "tests/views/preferences_engine.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"
#include "views/audio_preferences.h"
#include "views/midi_preferences.h"
#include "views/terminals.h"
#include "views/view_colors.h"

namespace {

using views::audio_change;
using Type = Audio::CableType;

struct Terminals : vyr::test::preferences_engine
{
    Terminals()
    {
        ports.inputPorts.add({ "USB MIDI Interface", "alsa-usb" });
        ports.inputPorts.add({ "Keys", "alsa-keys" });
        ports.outputPorts.add({ "Synth", "alsa-synth" });
        patchbay().apply_audio_changes([] {});
    }

    views::terminals_t& audio_list(bool input)
    {
        auto& tab = root->add_child<views::audio_preferences>();
        return input ? *tab.input_terminals : *tab.output_terminals;
    }
    views::midi_preferences& midi_tab()
    {
        if (midi != nullptr)
            root->remove_child(midi);
        midi = &root->add_child<views::midi_preferences>();
        return *midi;
    }
    static views::hw_terminal_row& row(views::terminals_t& list, std::size_t i)
    {
        return dynamic_cast<views::hw_terminal_row&>(*list.list->rows().children.at(i));
    }
    static std::vector<std::string> shown(views::terminals_t& list)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < list.list->rows().children.size(); ++i)
            names.push_back(row(list, i).name_label().text_value);
        return names;
    }
    static std::vector<std::string> terminal_names(const Audio::TerminalBay& bay)
    {
        std::vector<std::string> names;
        for (const auto& terminal : bay)
            names.push_back(Audio::display_name(*terminal));
        return names;
    }

    views::midi_preferences* midi = nullptr;
};

TEST_F(Terminals, ThreeInputsGiveThreeMonoThenTwoStereoRowsWithOddRowsTinted)
{
    ASSERT_EQ(vyr::test::open_fake_device(engine().deviceManager, "Trio"), "");
    auto& inputs = audio_list(true);
    struct Expected { int index, channel; Type type; const char* name; bool tinted; };
    const Expected expected[] = { { 0, 0, Type::mono, "Trio In (Mono) 1", false },
                                  { 1, 1, Type::mono, "Trio In (Mono) 2", true },
                                  { 2, 2, Type::mono, "Trio In (Mono) 3", false },
                                  { 3, 0, Type::stereo, "Trio In (Stereo) 1/2", true },
                                  { 4, 2, Type::stereo, "Trio In (Stereo) 3/4", false } };
    ASSERT_EQ(inputs.list->rows().children.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        auto& r = row(inputs, i);
        EXPECT_EQ(r.index, expected[i].index) << i;
        EXPECT_EQ(r.channel, expected[i].channel) << i;
        EXPECT_EQ(r.type, expected[i].type) << i;
        EXPECT_EQ(r.name_label().text_value, expected[i].name) << i;
        EXPECT_TRUE(r.enabled_switch().active()) << i;
        EXPECT_EQ(r.fill_color, expected[i].tinted ? views::odd_row_fill.with_alpha(0x1a) : kiv::colors::transparent);
    }
}

TEST_F(Terminals, PendingEditsMergePerTerminal)
{
    auto& outputs = audio_list(false);
    auto& mono = row(outputs, 0);
    const std::string key = "Desk Out (Mono) 1";
    // Off and on again before Apply: the pending change ends enabled.
    mono.enabled_switch().active(false);
    mono.enabled_switch().active(true);
    EXPECT_EQ(outputs.pending(), (std::vector<audio_change> { { key, false, "", true, 0, Type::mono } }));
    // Two renames keep the last; renaming back keeps the stored name as a change; the empty name is one.
    mono.name_label().text("Left");
    mono.name_label().text("Left monitor");
    EXPECT_EQ(outputs.pending().back(), (audio_change { key, true, "Left monitor", false, 0, Type::mono }));
    mono.name_label().text(key);
    EXPECT_EQ(outputs.pending().back().new_name, key);
    mono.name_label().text("");
    ASSERT_EQ(outputs.pending().size(), 2u);
    EXPECT_EQ(outputs.pending().back().new_name, "");
    // A fresh edit of the stored state records nothing.
    row(outputs, 1).enabled_switch().active(true);
    EXPECT_EQ(outputs.pending().size(), 2u);
    outputs.apply();
    EXPECT_TRUE(outputs.pending().empty());
    EXPECT_EQ(Audio::Patchbay::userOverride(key), (Audio::UserHardwareNames::Entry { "", true }));
    EXPECT_EQ(shown(outputs).at(0), "");
}

TEST_F(Terminals, TheFirstOutputPairIsMasterAndItsEditsReachThePatchBay)
{
    auto& outputs = audio_list(false);
    auto& inputs = audio_list(true);
    // Desk: 2 outputs, so mono 1, mono 2, then the pair, which the patch bay calls "Master".
    ASSERT_EQ(shown(outputs), (std::vector<std::string> { "Desk Out (Mono) 1", "Desk Out (Mono) 2", "Master" }));
    auto& pair = row(outputs, 2);
    pair.name_label().text("Main Out");
    row(inputs, 0).name_label().text("Mic");
    outputs.apply();
    ASSERT_NE(patchbay().master(), nullptr);
    EXPECT_EQ(Audio::display_name(*patchbay().master()), "Main Out");
    // Apply on the output list leaves the input list's edits pending and its rows alone.
    EXPECT_EQ(inputs.pending().size(), 1u);
    EXPECT_EQ(shown(inputs).at(0), "Mic");
    EXPECT_EQ(Audio::Patchbay::userOverride("Desk In (Mono) 1").name, "Desk In (Mono) 1");

    row(outputs, 2).enabled_switch().active(false);
    outputs.apply();
    EXPECT_EQ(patchbay().master(), nullptr);
    EXPECT_FALSE(row(outputs, 2).enabled_switch().active());
    // Restore brings the outputs back under their own names.
    outputs.restore();
    ASSERT_NE(patchbay().master(), nullptr);
    EXPECT_EQ(Audio::display_name(*patchbay().master()), "Master");
    EXPECT_EQ(shown(outputs).at(2), "Master");
}

TEST_F(Terminals, MidiChoicesAreFoundAgainAndRestoreClearsBothDirectionsButRebuildsOneList)
{
    auto* tab = &midi_tab();
    ASSERT_EQ(shown(*tab->input_terminals), (std::vector<std::string> { "USB MIDI Interface", "Keys" }));
    ASSERT_EQ(shown(*tab->output_terminals), (std::vector<std::string> { "Synth" }));
    row(*tab->input_terminals, 0).name_label().text("Controller");
    row(*tab->input_terminals, 1).enabled_switch().active(false);
    tab->input_terminals->apply();
    row(*tab->output_terminals, 0).name_label().text("Sound module");
    tab->output_terminals->apply();
    // A switched-off port keeps its terminal but delivers nothing.
    EXPECT_EQ(terminal_names(patchbay().midiInputs),
              (std::vector<std::string> { "Controller", "Keys", "All MIDI Inputs" }));
    EXPECT_FALSE(ports.enabled.at("alsa-keys"));
    EXPECT_TRUE(ports.enabled.at("alsa-usb"));

    // Reopened, the tab shows the stored choices under the ports' names.
    tab = &midi_tab();
    EXPECT_EQ(shown(*tab->input_terminals), (std::vector<std::string> { "Controller", "Keys" }));
    EXPECT_FALSE(row(*tab->input_terminals, 1).enabled_switch().active());
    EXPECT_EQ(shown(*tab->output_terminals), (std::vector<std::string> { "Sound module" }));

    // Restore on the inputs: both directions forgotten, only the inputs rebuilt and their edits dropped.
    row(*tab->output_terminals, 0).name_label().text("Pending");
    row(*tab->input_terminals, 0).name_label().text("Pending too");
    tab->input_terminals->restore();
    EXPECT_TRUE(tab->input_terminals->pending().empty());
    EXPECT_EQ(tab->output_terminals->pending().size(), 1u);
    EXPECT_EQ(shown(*tab->input_terminals), (std::vector<std::string> { "USB MIDI Interface", "Keys" }));
    EXPECT_EQ(shown(*tab->output_terminals), (std::vector<std::string> { "Pending" }));
    EXPECT_EQ(Audio::Patchbay::userOverride("Synth").name, "Synth");
    EXPECT_TRUE(Audio::Patchbay::userOverride("Keys").enabled);
    EXPECT_EQ(terminal_names(patchbay().midiOutputs), (std::vector<std::string> { "Synth" }));
}

TEST_F(Terminals, TheMidiListsShareTheWindowHeight)
{
    auto& tab = midi_tab();
    struct Case { double w, h, list_w, list_h; };
    for (const auto& c : { Case { 1015, 450, 400, 100 }, Case { 1215, 1050, 600, 400 } })
    {
        kiv::detail::impl_of(stage()).content_resized({ c.w, c.h });
        for (auto* list : { tab.input_terminals, tab.output_terminals })
        {
            EXPECT_EQ(list->stored_bounds.w, c.list_w) << c.h;
            EXPECT_EQ(list->stored_bounds.h, c.list_h) << c.h;
        }
    }
}

} // namespace
