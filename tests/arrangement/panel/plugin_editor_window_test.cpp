// Plug-in editor windows with real plug-ins from Debian, under an X server
// with a window manager: generic and own editors, reuse, closing with the
// insert, keys handed on to the stage, and stepping aside for dialogs.
#include "arrangement/panel/plugin_editor_window.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/track.h"
#include "platform/forwarded_keys.h"
#include "platform/gtk_session.h"
#include "platform/native_dialogs.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using event_surface::plugin_editor_window;
using vyr::test::run_main_loop_for;
using vyr::test::run_main_loop_until;

constexpr const char* overdrive = "http://drobilla.net/plugins/mda/Overdrive";
constexpr const char* amp = "http://plugin.org.uk/swh-plugins/amp";
// A DPF instrument and a zam effect that ship their own X11 editors.
constexpr const char* nekobi = "/usr/lib/vst/Nekobi-vst.so";
constexpr const char* multicomp = "/usr/lib/vst/ZaMultiComp-vst.so";
// A DPF effect whose LV2 build has an X11 editor.
constexpr const char* equaliser = "http://distrho.sf.net/plugins/3BandEQ";

/// A root whose "<space>" item counts, as the transport's Play would.
class shortcut_root final : public kiv::node
{
public:
    using kiv::node::node;
    std::vector<kiv::menu_item_t> menu() override
    {
        return { kiv::menu_item_t("Play", "<space>", {}, kiv::plain_action([this] { ++played; })) };
    }
    int played = 0;
};

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

/// How many X windows lie below a window's native one (the views it embeds), as xwininfo lists them.
int embedded_windows(juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return -1;
    const auto id = reinterpret_cast<std::uintptr_t>(peer->getNativeHandle());
    const std::string command = "xwininfo -tree -id " + std::to_string(id) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    int count = 0;
    char line[512];
    bool below = false;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        const std::string text(line);
        if (text.find("child") != std::string::npos)
            below = true;
        else if (below && text.find("0x") != std::string::npos)
            ++count;
    }
    pclose(pipe);
    return count;
}

class PluginEditorWindows : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || !platform::open_display())
            GTEST_SKIP() << "no X display";
        stage = std::make_unique<kiv::stage>();
        root = std::make_shared<shortcut_root>(*stage, nullptr);
        stage->root(root);
        plugin_editor_window::key_target(stage.get());
        track = &song.song->create_track(Audio::Track::audio);
        synth = &song.song->create_track(Audio::Track::instrument);
    }

    void TearDown() override
    {
        song.song.reset();
        while (!plugin_editor_window::active_plugin_editor_windows.empty())
            delete plugin_editor_window::active_plugin_editor_windows.back();
        plugin_editor_window::key_target(nullptr);
    }

    /// Appends the plug-in to the track's chain and returns its processor.
    juce::AudioProcessor* add(Audio::Track& t, const juce::String& format, const juce::String& file)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        for (auto* f : song.context.formatManager.getFormats())
            if (f->getName() == format)
                f->findAllTypesForFile(found, file);
        if (found.isEmpty())
            return nullptr;
        song.context.knownPlugins.addType(*found[0]);
        auto& channel = *t.channel();
        channel.emplace_insert(static_cast<int>(channel.inserts.size()),
                               std::make_unique<Audio::Insert>(Application::Object::genRandomId(), &channel, *found[0],
                                                               -1, -1, "", song.context));
        auto& made = channel.inserts[channel.inserts.size() - 1];
        return made.isSubstitute() ? nullptr : made.nativeResource();
    }

    vyr::test::offline_song song;
    std::unique_ptr<kiv::stage> stage;
    std::shared_ptr<shortcut_root> root;
    Audio::Track* track = nullptr;
    Audio::Track* synth = nullptr;
};

TEST_F(PluginEditorWindows, PluginsWithoutAnEditorGetAGenericOneEachTime)
{
    for (const char* uri : { amp, overdrive })
    {
        auto* processor = add(*track, "LV2", uri);
        ASSERT_NE(processor, nullptr) << uri;
        auto* first = plugin_editor_window::window_for(processor, plugin_editor_window::own_editor, "Bass");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->format_type, plugin_editor_window::generic_editor) << uri;
        auto* content = first->getContentComponent();
        ASSERT_NE(content, nullptr);
        // 400 points of rows (the library adds its scroll bar and indents), and the
        // window takes the editor's size.
        EXPECT_GE(content->getWidth(), 400) << uri;
        EXPECT_EQ(first->getContentComponentBorder().getLeftAndRight() + content->getWidth(), first->getWidth()) << uri;
        EXPECT_GE(content->getHeight(), 25) << uri;
        EXPECT_LE(content->getHeight(), 400) << uri;
        EXPECT_TRUE(first->getName().startsWith("Bass: ")) << first->getName();
        EXPECT_TRUE(first->isOnDesktop());

        auto* second = plugin_editor_window::window_for(processor, plugin_editor_window::own_editor, "Bass");
        EXPECT_NE(second, first) << "a generic window is not found again";
        auto& list = plugin_editor_window::active_plugin_editor_windows;
        const auto before = list.size();
        delete first;
        ASSERT_EQ(list.size(), before - 1);
        EXPECT_EQ(list.back(), second) << "exactly the closed one left the list";
        delete second;
        EXPECT_EQ(list.size(), before - 2);
    }
}

TEST_F(PluginEditorWindows, OwnEditorsAreReusedAndCloseWithTheirInsertOnly)
{
    auto* instrument = add(*synth, "VST", nekobi);
    auto* compressor = add(*track, "VST", multicomp);
    ASSERT_NE(instrument, nullptr);
    ASSERT_NE(compressor, nullptr);
    auto* a = plugin_editor_window::window_for(instrument, plugin_editor_window::own_editor, "Keys");
    auto* b = plugin_editor_window::window_for(compressor, plugin_editor_window::own_editor, "Bass");
    EXPECT_EQ(a->format_type, plugin_editor_window::own_editor);
    EXPECT_EQ(b->format_type, plugin_editor_window::own_editor);
    EXPECT_EQ(plugin_editor_window::window_for(instrument, plugin_editor_window::own_editor, "Keys"), a)
        << "a window with the plug-in's own editor is found again";
    a->setAlwaysOnTop(true);
    a->toFront(false);
    run_main_loop_for(std::chrono::milliseconds(300));
    if (const char* shot = std::getenv("VYR_SHOT_DIR"))
        run(std::string("import -window root ") + shot + "/plugin_windows.png");

    // Deleting the instrument's insert closes its window and leaves the other.
    auto& chain = synth->channel()->inserts;
    synth->channel()->erase_insert(&chain[0]);
    const auto& list = plugin_editor_window::active_plugin_editor_windows;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], b);

    // Closing and opening again makes a new window with a new editor.
    b->closeButtonPressed();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(compressor->getActiveEditor(), nullptr);
    auto* again = plugin_editor_window::window_for(compressor, plugin_editor_window::own_editor, "Bass");
    EXPECT_EQ(again->format_type, plugin_editor_window::own_editor);
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(PluginEditorWindows, KeysTypedIntoAPluginWindowReachTheShortcuts)
{
    if (!run("command -v xdotool >/dev/null"))
        GTEST_SKIP() << "no xdotool";
    auto* processor = add(*track, "LV2", amp);
    ASSERT_NE(processor, nullptr);
    auto* window = plugin_editor_window::window_for(processor, plugin_editor_window::own_editor, "Bass");
    window->setAlwaysOnTop(true);
    window->toFront(true);
    ASSERT_TRUE(run_main_loop_until([&] { return window->isShowing(); }));
    run_main_loop_for(std::chrono::milliseconds(200));
    const auto id = std::to_string(reinterpret_cast<std::uintptr_t>(window->getWindowHandle()));
    ASSERT_TRUE(run("xdotool windowactivate --sync " + id + " >/dev/null 2>&1 || xdotool windowfocus --sync " + id));
    run_main_loop_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(run("xdotool key --clearmodifiers space"));
    EXPECT_TRUE(run_main_loop_until([&] { return root->played == 1; }, std::chrono::seconds(5)));

    ASSERT_TRUE(run("xdotool keydown shift"));
    EXPECT_TRUE(run_main_loop_until(
        [&] { return (kiv::detail::impl_of(*stage).last_modifier_flags & kiv::modifier::shift) != 0; }, std::chrono::seconds(5)));
    ASSERT_TRUE(run("xdotool keyup shift"));
    EXPECT_TRUE(run_main_loop_until([&] { return kiv::detail::impl_of(*stage).last_modifier_flags == 0; }, std::chrono::seconds(5)));
}

TEST_F(PluginEditorWindows, AnLv2EditorKeepsThePluginsViewInsideItsWindow)
{
    if (!run("command -v xwininfo >/dev/null"))
        GTEST_SKIP() << "no xwininfo";
    auto* processor = add(*track, "LV2", equaliser);
    ASSERT_NE(processor, nullptr);
    auto* window = plugin_editor_window::window_for(processor, plugin_editor_window::own_editor, "Bass");
    ASSERT_EQ(window->format_type, plugin_editor_window::own_editor);
    // As "Show primary plugin UI..." shows it.
    window->setAlwaysOnTop(true);
    window->toFront(false);
    ASSERT_TRUE(run_main_loop_until([&] { return window->isShowing(); }));
    EXPECT_TRUE(run_main_loop_until([&] { return embedded_windows(*window) > 0; }, std::chrono::seconds(5)))
        << "the plug-in's view is not inside the editor's window";
    plugin_editor_window::step_aside_for_dialog();
    run_main_loop_for(std::chrono::milliseconds(200));
    plugin_editor_window::return_after_dialog();
    EXPECT_TRUE(run_main_loop_until([&] { return window->isShowing() && embedded_windows(*window) > 0; },
                                    std::chrono::seconds(5)))
        << "the plug-in's view did not survive a dialog";
    EXPECT_TRUE(window->isAlwaysOnTop());
}

TEST_F(PluginEditorWindows, WindowsStepAsideWhileAnAlertIsUp)
{
    auto* processor = add(*track, "LV2", overdrive);
    ASSERT_NE(processor, nullptr);
    auto* window = plugin_editor_window::window_for(processor, plugin_editor_window::own_editor, "Bass");
    ASSERT_TRUE(run_main_loop_until([&] { return window->isShowing(); }));
    static bool hidden_during = false;
    static plugin_editor_window* shown = nullptr;
    shown = window;
    // The alert is answered from inside its own loop, once it runs: a key sent
    // on a timer can reach the desktop before the alert has mapped and hang it.
    platform::set_dialog_shown_hook([](void* dialog) {
        hidden_during = !shown->isVisible();
        gtk_dialog_response(GTK_DIALOG(dialog), 1000);
    });
    kiv::show_alert("Question", "Go on?", kiv::alert_style::informational, { "OK" }, [](kiv::alert_button) {});
    platform::set_dialog_shown_hook({});
    EXPECT_TRUE(hidden_during);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isAlwaysOnTop());
    EXPECT_TRUE(window->isOnDesktop()) << "the native window and the plug-in's view inside it stay";
}

TEST(ForwardedKeys, TranslatesTheLibrarysKeysAndModifiers)
{
    EXPECT_EQ(platform::keysym_from_juce(juce::KeyPress::spaceKey), 0x20u);
    EXPECT_EQ(platform::keysym_from_juce(juce::KeyPress::returnKey), 0xff0du);
    EXPECT_EQ(platform::keysym_from_juce(juce::KeyPress::leftKey), 0xff51u);
    EXPECT_EQ(platform::keysym_from_juce(juce::KeyPress::F5Key), 0xffc2u);
    EXPECT_EQ(platform::keysym_from_juce('A'), static_cast<std::uint32_t>('a'));
    EXPECT_EQ(platform::modifiers_from_juce(juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier)),
              kiv::modifier::command | kiv::modifier::shift);

    std::vector<kiv::event> routed;
    platform::forwarded_keys keys([&](const kiv::event& e) { routed.push_back(e); });
    bool down = true;
    keys.is_down = [&](int) { return down; };
    keys.key_pressed(juce::KeyPress('c'), { 5, 6 });
    keys.key_state_changed({ 5, 6 });
    down = false;
    keys.key_state_changed({ 5, 6 });
    keys.modifiers_changed(juce::ModifierKeys(juce::ModifierKeys::altModifier), {});
    keys.modifiers_changed(juce::ModifierKeys(juce::ModifierKeys::altModifier), {});
    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(routed[0].type, kiv::event_type::key_down);
    EXPECT_EQ(routed[0].key_code, kiv::key_code::c);
    EXPECT_EQ(routed[0].position, (kiv::tpoint<double> { 5, 6 }));
    EXPECT_EQ(routed[1].type, kiv::event_type::key_up);
    EXPECT_EQ(routed[1].key_code, kiv::key_code::c);
    EXPECT_EQ(routed[2].type, kiv::event_type::flags_changed);
    EXPECT_EQ(routed[2].modifiers, kiv::modifier::option);
}

} // namespace
