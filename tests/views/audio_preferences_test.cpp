// The Audio tab against a device type of the test's making: what it shows of
// the open device, the device, rate and buffer-size changes with their
// fallbacks and refusals, the user's device names, and its lists' sizes.
#include "application/settings.h"
#include "ui_toolkit/stage_access.h"
#include "audio/patchbay.h"
#include "audio/transport.h"
#include "tests/views/preferences_engine.h"
#include "ui_toolkit/combo_box.h"
#include "ui_toolkit/name_value_field.h"
#include "ui_toolkit/text_node.h"
#include "views/audio_preferences.h"
#include "views/terminals.h"

#include <juce_data_structures/juce_data_structures.h>

namespace {

using field_t = kiv::name_value_field<kiv::combo_box>;
using strings = std::vector<std::string>;

struct AudioTab : vyr::test::preferences_engine
{
    views::audio_preferences& open()
    {
        if (page != nullptr)
            root->remove_child(page);
        page = &root->add_child<views::audio_preferences>();
        return *page;
    }
    static const strings& items(field_t* field) { return field->value().items(); }
    static const std::string& shown(field_t* field) { return field->value().label().text_value; }
    static juce::String stored(const char* key) { return Application::settings::user().getValue(key); }
    static void name_devices(const char* entries)
    {
        Application::settings::user().setValue("userHwIONameMap",
                                               juce::String("<userHwIONameMap>") + entries + "</userHwIONameMap>");
    }

    views::audio_preferences* page = nullptr;
};

TEST(AudioTabTexts, BufferSizeChoiceAndRateTexts)
{
    struct Case { juce::Array<int> offered; int current; int chosen; };
    for (const auto& c : { Case { { 64, 256, 512, 1024 }, 100, 1 }, Case { { 64, 128 }, 100, 0 },
                           Case { { 64, 128, 600, 599 }, 128, 1 }, Case { { 64, 700, 599, 250 }, 1, 2 },
                           Case { {}, 256, -1 } })
        EXPECT_EQ(views::buffer_size_choice(c.offered, c.current), c.chosen) << c.current;
    struct Rate { double rate; const char* text; };
    for (const auto& r : { Rate { 44100.0, "44100" }, Rate { 48000.0, "48000" }, Rate { 88200.5, "88200.5" },
                           Rate { 0.1, "0.10000000000000001" } })
        EXPECT_EQ(views::sample_rate_text(r.rate), r.text);
}

TEST_F(AudioTab, ShowsTheOpenDeviceAndStoresItsState)
{
    auto& tab = open();
    EXPECT_EQ(items(tab.buffer_size_field), (strings { "64", "256", "512" }));
    EXPECT_EQ(shown(tab.buffer_size_field), "256");
    EXPECT_EQ(items(tab.sample_rate_field), (strings { "44100", "48000" }));
    EXPECT_EQ(shown(tab.sample_rate_field), "48000");
    EXPECT_EQ(items(tab.output_device_field), (strings { "Desk", "Studio Interface", "Trio", "Broken" }));
    EXPECT_EQ(shown(tab.output_device_field), "Desk");
    EXPECT_EQ(shown(tab.input_device_field), "Desk");
    const auto state = juce::parseXML(stored("audioDeviceState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getStringAttribute("audioOutputDeviceName"), "Desk");
}

TEST_F(AudioTab, DevicesAreListedAndPickedUnderTheUsersNames)
{
    // An override, an empty override, and two devices under one name: the later one is picked.
    name_devices(R"(<hwIoNameMapping original="Desk" override="Main"/>)"
                 R"(<hwIoNameMapping original="Trio" enabled="1"/>)"
                 R"(<hwIoNameMapping original="Studio Interface" override="Main"/>)"
                 R"(<hwIoNameMapping original="Desk" override="Ignored, not the first"/>)");
    auto& tab = open();
    EXPECT_EQ(items(tab.output_device_field), (strings { "Main", "Main", "", "Broken" }));
    ASSERT_TRUE(tab.output_device_field->value().on_select(0));
    EXPECT_EQ(device()->getName(), "Studio Interface");
    EXPECT_EQ(stored("preferredAudioDevice"), "Studio Interface");
    // The empty item is the device too.
    ASSERT_TRUE(tab.on_output_device_changed(""));
    EXPECT_EQ(device()->getName(), "Trio");
    // No such item: nothing happens.
    EXPECT_FALSE(tab.on_output_device_changed("Nowhere"));
    EXPECT_EQ(device()->getName(), "Trio");
}

TEST_F(AudioTab, ADeviceRenamedThroughThePatchBayIsListedAndPickedUnderItsNewName)
{
    Audio::Patchbay::userOverride("Studio Interface", std::string("Front desk"));
    auto& tab = open();
    const auto& listed = items(tab.output_device_field);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Front desk"), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "Studio Interface"), listed.end());
    ASSERT_TRUE(tab.on_output_device_changed("Front desk"));
    EXPECT_EQ(device()->getName(), "Studio Interface");
}

TEST_F(AudioTab, PickingTheOpenDeviceChangesNothingAndAFailedOneFallsBack)
{
    auto& tab = open();
    EXPECT_FALSE(tab.on_output_device_changed("Desk"));
    EXPECT_EQ(stored("preferredAudioDevice"), "");

    // The picked device does not open: the one before is open again, shown, and the pick remembered.
    EXPECT_FALSE(tab.on_output_device_changed("Broken"));
    EXPECT_EQ(stored("preferredAudioDevice"), "Broken");
    ASSERT_NE(device(), nullptr);
    EXPECT_EQ(device()->getName(), "Desk");
    EXPECT_EQ(shown(tab.output_device_field), "Desk");
    EXPECT_NE(patchbay().master(), nullptr);
    EXPECT_TRUE(alerts.empty());

    // A device type without separate inputs and outputs: an input pick changes both.
    ASSERT_TRUE(tab.on_input_device_changed("Studio Interface"));
    const auto setup = engine().deviceManager.getAudioDeviceSetup();
    EXPECT_EQ(setup.inputDeviceName, "Studio Interface");
    EXPECT_EQ(setup.outputDeviceName, "Studio Interface");
    EXPECT_EQ(shown(tab.sample_rate_field), "48000");
}

TEST_F(AudioTab, WhenNoDeviceOpensItSaysSoAndRunsOnWithAnEmptyTab)
{
    auto& tab = open();
    type->fail_every_device("unplugged");
    EXPECT_FALSE(tab.on_output_device_changed("Studio Interface"));
    EXPECT_EQ(alerts, (strings { "Could not open any audio device" }));
    EXPECT_EQ(device(), nullptr);
    EXPECT_NE(Application::Application::get().pimpl().patchbay(), nullptr);
    EXPECT_TRUE(items(tab.buffer_size_field).empty());
    EXPECT_TRUE(items(tab.sample_rate_field).empty());
    EXPECT_EQ(shown(tab.output_device_field), "");
    EXPECT_EQ(shown(tab.input_device_field), "");
    EXPECT_TRUE(tab.input_terminals->list->rows().children.empty());
    EXPECT_TRUE(tab.output_terminals->list->rows().children.empty());
    EXPECT_FALSE(tab.on_sample_rate(0));
    EXPECT_FALSE(tab.on_buffer_size(0));
    // Reopening the preferences with no device works too.
    EXPECT_NO_THROW(open());
}

TEST_F(AudioTab, RateAndSizeChangesTakeEffect)
{
    auto& tab = open();
    Audio::Transport::defSampleRate = 48000.0;
    ASSERT_TRUE(tab.on_sample_rate(0));
    EXPECT_EQ(device()->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ(Audio::Transport::defSampleRate.load(), 44100.0);
    ASSERT_TRUE(tab.on_buffer_size(2));
    EXPECT_EQ(device()->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ(shown(tab.buffer_size_field), "512");
    // Indices past the offers have no item to show.
    EXPECT_FALSE(tab.on_sample_rate(2));
    EXPECT_FALSE(tab.on_buffer_size(-1));
}

struct RefusingDevice : vyr::test::preferences_engine
{
    RefusingDevice()
        : preferences_engine({ { "Desk", 2, 2, { 44100.0, 48000.0 }, { 64, 256, 512 }, {}, { 44100.0 }, { 64 } } })
    {
    }
};

TEST_F(RefusingDevice, ARefusedRateOrSizeLeavesTheDeviceAsItWasAndSaysSo)
{
    auto& tab = root->add_child<views::audio_preferences>();
    Audio::Transport::defSampleRate = 48000.0;
    EXPECT_FALSE(tab.on_sample_rate(0));
    ASSERT_NE(device(), nullptr);
    EXPECT_EQ(device()->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(tab.sample_rate_field->value().label().text_value, "48000");
    EXPECT_EQ(Audio::Transport::defSampleRate.load(), 48000.0);
    EXPECT_FALSE(tab.on_buffer_size(0));
    EXPECT_EQ(device()->getCurrentBufferSizeSamples(), 256);
    EXPECT_EQ(tab.buffer_size_field->value().label().text_value, "256");
    EXPECT_NE(patchbay().master(), nullptr);
}

TEST_F(AudioTab, TheListsShareTheWindowHeight)
{
    auto& tab = open();
    struct Case { double w, h, list_w, list_h; };
    for (const auto& c : { Case { 1015, 600, 400, 100 }, Case { 1215, 900, 600, 250 } })
    {
        kiv::detail::impl_of(stage()).content_resized({ c.w, c.h });
        for (auto* list : { tab.input_terminals, tab.output_terminals })
        {
            EXPECT_EQ(list->stored_bounds.w, c.list_w) << c.w;
            EXPECT_EQ(list->stored_bounds.h, c.list_h) << c.w;
        }
    }
}

} // namespace
