// The native preference panes: their layout and texts computed alone, and
// the window itself built and driven under an X server (NativePreferences.*,
// run by ctest under Xvfb) against the test's devices and ports.
#include "application/settings.h"
#include "audio/terminal.h"
#include "platform/gtk_session.h"
#include "tests/support/environment.h"
#include "tests/views/preferences_engine.h"
#include "views/native/qv_audio_pane.h"
#include "views/native/qv_midi_pane.h"
#include "views/native/qv_plugin_pane.h"
#include "views/native/qv_preferences_controller.h"
#include "views/native/qv_preferences_model.h"
#include "views/native/qv_preferences_view.h"
#include "views/native/qv_scan_progress_panel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>

namespace {

using platform::qv_rect;

TEST(NativePreferencesModel, LayoutTextsAndRows)
{
    struct Case { double w, h; std::vector<qv_rect> buttons; qv_rect pane, scroller; };
    const double b1 = 250.0f / 3.0f, b2 = 350.0f / 3.0f;
    for (const auto& c : { Case { 900, 600, { { 0, 0, 300, b1 }, { 0, b1, 300, b1 }, { 0, 2 * b1, 300, b1 } },
                                  { 280, 0, 620, 600 }, { 20, 20, 580, 560 } },
                           Case { 600, 1500, { { 0, 0, 200, b2 }, { 0, b2, 200, b2 }, { 0, 2 * b2, 200, b2 } },
                                  { 180, 0, 420, 1500 }, { 20, 20, 380, 1460 } } })
    {
        const auto layout = platform::preferences_layout(c.w, c.h, 3);
        ASSERT_EQ(layout.buttons.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(layout.buttons[i].y, c.buttons[i].y, 1e-3) << c.w << " " << i;
            EXPECT_NEAR(layout.buttons[i].h, c.buttons[i].h, 1e-3) << c.w << " " << i;
            EXPECT_EQ(layout.buttons[i].w, c.buttons[i].w);
        }
        EXPECT_EQ(layout.pane, c.pane) << c.w;
        EXPECT_EQ(layout.scroller, c.scroller) << c.w;
    }

    EXPECT_EQ(platform::buffer_size_item(512, 48000.0), "512 samples (10.7 ms)");
    // The millisecond field is four characters wide at least, padded on the right.
    EXPECT_EQ(platform::buffer_size_item(64, 44100.0), "64 samples (1.5  ms)");
    EXPECT_EQ(platform::sample_rate_item(44100.0), "44100 Hz");

    // The progress line keeps 28 bytes whole and cuts a longer name on a character boundary.
    const std::string b28(28, 'a');
    struct Line { std::string name, shown; };
    for (const auto& l : { Line { "", "Scanning plugins..." }, Line { b28, "Scanned: " + b28 },
                           Line { "b" + b28, "Scanned: ..." + b28 },
                           // "μ" is two bytes: cutting 28 from the end would split it, so it goes whole.
                           Line { "xx\xce\xbc" + std::string(27, 'c'), "Scanned: ..." + std::string(27, 'c') },
                           Line { "x\xce\xbc" + std::string(26, 'c'), "Scanned: ...\xce\xbc" + std::string(26, 'c') } })
        EXPECT_EQ(platform::scan_progress_line(l.name), l.shown) << l.name;

    using T = Audio::CableType;
    using R = platform::qv_terminal_row;
    EXPECT_EQ(platform::audio_pane_rows(2), (std::vector<R> { { T::stereo, 0, 0 }, { T::mono, 0, 0 }, { T::mono, 1, 1 } }));
    EXPECT_EQ(platform::audio_pane_rows(5).size(), 7u);
    EXPECT_EQ(platform::audio_pane_rows(5)[1], (R { T::stereo, 2, 1 }));
    EXPECT_EQ(platform::audio_pane_rows(0).size(), 0u);

    EXPECT_EQ(platform::outline_format_text("VST", false), "VSTi");
    EXPECT_EQ(platform::outline_format_text("VST3", true), "VST3 Instrument");
    EXPECT_EQ(platform::outline_format_text("LV2", false), "LV2");
}

TEST(NativePreferencesModel, TheOutlineGroupsByMakerRegardlessOfCase)
{
    const auto plugin = [](const char* maker, const char* name, const char* format, const char* file) {
        juce::PluginDescription d;
        d.manufacturerName = maker;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = format;
        d.fileOrIdentifier = file;
        d.uniqueId = juce::String(file).hashCode();
        return d;
    };
    juce::KnownPluginList known;
    // The list puts each added entry first: the later entries of the list are added first.
    known.addType(plugin("ZAM", "ZamEQ2", "VST3", "/vst3/ZamEQ2.vst3"));
    known.addType(plugin("zam", "ZamComp", "LV2", "urn:zam:comp"));
    known.addType(plugin("Acme", "Boom", "VST", "/vst/boom.so"));
    const auto outline = platform::plugin_outline(known);
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].maker, "Acme");
    EXPECT_EQ(outline[1].maker, "ZAM"); // written as the later entry of the list writes it
    ASSERT_EQ(outline[1].rows.size(), 2u);
    EXPECT_EQ(outline[1].rows[0], (std::vector<std::string> { "", "ZamEQ2", "/vst3/ZamEQ2.vst3", "VST3i", "0", "0" }));
    EXPECT_EQ(outline[1].rows[1][1], "ZamComp");
}

TEST(NativePreferencesModel, HalfProgressFillsHalfTheBar)
{
    // The panel's face drawn into memory, without a window.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 250, 80);
    cairo_t* cr = cairo_create(surface);
    platform::draw_scan_progress(cr, "Dragonfly Hall Reverb", true, 0.5);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto blue_at = [&](int x, int y) {
        const auto* p = data + y * stride + x * 4; // B G R A, premultiplied
        return p[0] > 200 && p[1] > 160 && p[2] > 130;
    };
    const int y = 80 - 44 - 8;
    int filled = 0;
    for (int x = 0; x < 250; ++x)
        filled += blue_at(x, y) ? 1 : 0;
    EXPECT_NEAR(filled, 115, 2);
    EXPECT_TRUE(blue_at(12, y));
    EXPECT_TRUE(blue_at(123, y));
    EXPECT_FALSE(blue_at(128, y));
    cairo_surface_destroy(surface);
}

struct NativePreferences : vyr::test::preferences_engine
{
    NativePreferences()
        : preferences_engine({ { "Desk", 2, 2, { 44100.0, 48000.0 }, { 64, 256, 512 } },
                               { "Quint", 5, 2 },
                               { "Studio Interface", 4, 4 } })
    {
        ports.inputPorts.add({ "Keys", "alsa-keys" });
        ports.inputPorts.add({ "USB MIDI Interface", "alsa-usb" });
    }

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || !platform::open_display())
            GTEST_SKIP() << "no X display";
        patchbay().apply_audio_changes([] {});
        window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        g_object_ref_sink(window);
        g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer closed) {
                             *static_cast<bool*>(closed) = true;
                             return gboolean(TRUE);
                         }),
                         &closed);
        view = std::make_unique<platform::QVPreferencesView>();
        gtk_container_add(GTK_CONTAINER(window), view->widget());
        gtk_window_set_default_size(window, 900, 600);
        gtk_widget_show_all(GTK_WIDGET(window));
        ASSERT_TRUE(vyr::test::run_main_loop_until([this] { return allocation(view->widget()).width == 900; }));
        // Showing the view reloads its first pane twice, 50 ms apart: start once both ran
        // (a loaded machine may take longer than that), and a little after, so that a third
        // would be seen.
        ASSERT_TRUE(vyr::test::run_main_loop_until([this] { return view->reloads.size() >= 2; }));
        vyr::test::run_main_loop_for(std::chrono::milliseconds(120));
    }
    void TearDown() override
    {
        view.reset();
        if (window != nullptr)
        {
            gtk_widget_destroy(GTK_WIDGET(window));
            g_object_unref(window);
        }
    }

    static GtkAllocation allocation(GtkWidget* w)
    {
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        return a;
    }
    platform::QVAudioPreferencesPaneController& audio() const
    {
        return dynamic_cast<platform::QVAudioPreferencesPaneController&>(*view->uis[0].controller);
    }
    platform::QVMidiPreferencesPaneController& midi() const
    {
        return dynamic_cast<platform::QVMidiPreferencesPaneController&>(*view->uis[1].controller);
    }
    static std::vector<std::string> names(GtkTreeView* table)
    {
        std::vector<std::string> result;
        GtkTreeModel* model = gtk_tree_view_get_model(table);
        GtkTreeIter it;
        for (bool more = gtk_tree_model_get_iter_first(model, &it); more; more = gtk_tree_model_iter_next(model, &it))
        {
            gchar* name = nullptr;
            gtk_tree_model_get(model, &it, 1, &name, -1);
            result.push_back(name != nullptr ? name : "");
            g_free(name);
        }
        return result;
    }
    static std::string active_text(GtkComboBoxText* combo)
    {
        gchar* text = gtk_combo_box_text_get_active_text(combo);
        std::string result = text != nullptr ? text : "";
        g_free(text);
        return result;
    }

    GtkWindow* window = nullptr;
    std::unique_ptr<platform::QVPreferencesView> view;
    bool closed = false;
};

TEST_F(NativePreferences, LaysOutItsTabsAndSwapsPanesReloadingTwice)
{
    EXPECT_EQ(allocation(view->uis[1].button->widget()).y, 83);
    EXPECT_EQ(allocation(view->uis[0].button->widget()).width, 300);
    const auto pane = allocation(view->currView->widget());
    EXPECT_EQ(pane.x, 280);
    EXPECT_EQ(pane.width, 620);
    EXPECT_EQ(pane.height, 600);
    EXPECT_EQ(allocation(view->currView->scroller()).width, 580);

    // Opening reloaded "Audio" twice; a click on its own tab does nothing.
    ASSERT_EQ(view->reloads.size(), 2u);
    auto* shown = view->currView;
    view->uis[0].button->mouseDown();
    vyr::test::run_main_loop_for(std::chrono::milliseconds(100));
    EXPECT_EQ(view->reloads.size(), 2u);
    EXPECT_EQ(view->currView, shown);

    // Another tab swaps the pane, unpresses the others, and reloads it twice, 50 ms apart.
    view->uis[1].button->mouseDown();
    EXPECT_EQ(view->currView, view->uis[1].pane.get());
    EXPECT_FALSE(view->uis[0].button->pressed);
    EXPECT_TRUE(vyr::test::run_main_loop_until([this] { return view->reloads.size() == 4; }));
    EXPECT_EQ(view->reloads[2].first, 1);
    EXPECT_EQ(view->reloads[3].first, 1);
    EXPECT_GE(view->reloads[3].second - view->reloads[2].second, std::chrono::milliseconds(45));
    EXPECT_EQ(gtk_widget_get_parent(view->uis[0].pane->widget()), nullptr);
}

TEST_F(NativePreferences, EscapeRestoresAFieldsTextAndClosesTheWindow)
{
    platform::QVSettingsTextField field;
    field.setStringValue("Desk Out (Mono) 1");
    field.controlTextDidBeginEditing();
    field.setStringValue("Half-typed");
    GdkEvent* escape = gdk_event_new(GDK_KEY_PRESS);
    escape->key.keyval = GDK_KEY_Escape;
    escape->key.window = gtk_widget_get_window(GTK_WIDGET(window));
    g_object_ref(escape->key.window);
    gboolean handled = FALSE;
    g_signal_emit_by_name(field.widget(), "key-press-event", escape, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(field.stringValue(), "Desk Out (Mono) 1");

    // Escape on the view closes its window.
    EXPECT_FALSE(closed);
    g_signal_emit_by_name(view->widget(), "key-press-event", escape, &handled);
    EXPECT_TRUE(vyr::test::run_main_loop_until([this] { return closed; }, std::chrono::seconds(2)));
    gdk_event_free(escape);
}

TEST_F(NativePreferences, TheAudioPaneListsTerminalsAndAppliesOnce)
{
    auto& pane = audio();
    EXPECT_EQ(names(pane.activeOutputChannels),
              (std::vector<std::string> { "Master", "Desk Out (Mono) 1", "Desk Out (Mono) 2" }));
    EXPECT_EQ(active_text(pane.bufferSize), "256 samples (5.3  ms)");
    gtk_combo_box_set_active(GTK_COMBO_BOX(pane.bufferSize), 2);
    EXPECT_EQ(device()->getCurrentBufferSizeSamples(), 512);
    EXPECT_EQ(active_text(pane.bufferSize), "512 samples (10.7 ms)");
    gtk_combo_box_set_active(GTK_COMBO_BOX(pane.sampleRate), 0);
    EXPECT_EQ(active_text(pane.sampleRate), "44100 Hz");
    EXPECT_EQ(device()->getCurrentSampleRate(), 44100.0);

    // Channel activation: outputs 1 and 2 stay active while the pair or their own row is ticked.
    pane.toggleIOEnabled(false, 0, false);
    pane.toggleIOEnabled(false, 1, false);
    pane.applyChannelSettings();
    EXPECT_TRUE(pane.outputChanges_.empty());
    EXPECT_FALSE(device()->getActiveOutputChannels()[0]);
    EXPECT_TRUE(device()->getActiveOutputChannels()[1]);
    EXPECT_EQ(patchbay().master(), nullptr);
    // Restore, then Apply again: the emptied lists write nothing back.
    pane.onRestoreOutputChannelSettings();
    pane.applyChannelSettings();
    EXPECT_TRUE(Audio::Patchbay::userOverride("Master").enabled);
    EXPECT_NE(patchbay().master(), nullptr);
    EXPECT_TRUE(device()->getActiveOutputChannels()[0]);

    // Renames wait for Apply; a device with 5 inputs shows 2 pairs and 5 channels.
    pane.textShouldEndEditing(true, 0, "Mics");
    EXPECT_EQ(Audio::Patchbay::userOverride("Desk In (Stereo) 1/2").name, "Desk In (Stereo) 1/2");
    pane.applyChannelSettings();
    EXPECT_EQ(Audio::Patchbay::userOverride("Desk In (Stereo) 1/2").name, "Mics");
    Application::settings::user().setValue(
        "userHwIONameMap", R"(<userHwIONameMap><hwIoNameMapping original="Quint" override="Five"/></userHwIONameMap>)");
    pane.reloadData();
    const int five = 1; // "Desk", "Five", "Studio Interface"
    gtk_combo_box_set_active(GTK_COMBO_BOX(pane.inputDevice), five);
    EXPECT_EQ(device()->getName(), "Quint");
    EXPECT_EQ(Application::settings::user().getValue("currentAudioDevice"), "Quint");
    EXPECT_EQ(names(pane.activeInputChannels).size(), 7u);
}

TEST_F(NativePreferences, MidiSwitchesAndNamesActAtOnce)
{
    view->uis[1].button->mouseDown();
    auto& pane = midi();
    EXPECT_EQ(pane.rowCount(), 2);
    EXPECT_EQ(names(pane.devicesTableView), (std::vector<std::string> { "Keys", "USB MIDI Interface" }));
    const bool before = ports.isInputEnabled(engine().deviceManager, "alsa-usb");
    pane.toggleMidiDevice(1);
    EXPECT_NE(ports.isInputEnabled(engine().deviceManager, "alsa-usb"), before);
    pane.toggleMidiDevice(1);
    EXPECT_EQ(ports.isInputEnabled(engine().deviceManager, "alsa-usb"), before);

    // A rename (also to the name it has) and Restore rebuild the open song's track panels.
    int rebuilds = 0;
    patchbay().songHooks.refreshPanels = [&rebuilds] { ++rebuilds; };
    pane.textShouldEndEditing(1, "Pads");
    EXPECT_EQ(Audio::Patchbay::userOverride("USB MIDI Interface").name, "Pads");
    EXPECT_EQ(names(pane.devicesTableView).at(1), "Pads");
    EXPECT_EQ(rebuilds, 1);
    pane.textShouldEndEditing(1, "Pads");
    EXPECT_EQ(rebuilds, 2);
    pane.onRestore();
    EXPECT_EQ(names(pane.devicesTableView).at(1), "USB MIDI Interface");
    EXPECT_EQ(rebuilds, 3);
    // Without a song there is nothing to rebuild.
    patchbay().songHooks.refreshPanels = nullptr;
    pane.textShouldEndEditing(0, "Piano");
    EXPECT_EQ(Audio::Patchbay::userOverride("Keys").name, "Piano");
    pane.onRestore();
    EXPECT_EQ(Audio::Patchbay::userOverride("Keys").name, "Keys");
}

TEST_F(NativePreferences, ThePluginPaneEditsFoldersAndGroupsPlugins)
{
    auto& pane = dynamic_cast<platform::QVVSTPreferencesPaneController&>(view->pluginPreferences());
    Application::Application::get().pimpl().plugin_search_path() = juce::FileSearchPath();
    pane.addFolder("/opt/a");
    pane.addFolder("/opt/b");
    pane.addFolder("/opt/a");
    EXPECT_EQ(Application::Application::get().pimpl().plugin_search_path().getNumPaths(), 2);
    pane.onPluginDirUp(0);
    pane.onPluginDirDown(1);
    pane.onPluginDirDown(0);
    EXPECT_EQ(juce::File(Application::Application::get().pimpl().plugin_search_path()[0]).getFullPathName(), "/opt/b");
    EXPECT_TRUE(Application::settings::user().getValue("storedPluginDirs").contains("/opt/b"));

    juce::PluginDescription d;
    d.manufacturerName = "zam";
    d.name = d.descriptiveName = "ZamComp";
    d.pluginFormatName = "LV2";
    d.fileOrIdentifier = "urn:zam:comp";
    engine().knownPlugins.addType(d);
    d.manufacturerName = "ZAM";
    d.name = d.descriptiveName = "ZamEQ2";
    d.pluginFormatName = "VST3";
    d.fileOrIdentifier = "/vst3/ZamEQ2.vst3";
    engine().knownPlugins.addType(d);
    pane.reloadPluginData();
    GtkTreeModel* model = gtk_tree_view_get_model(pane.pluginTree);
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 1);
    GtkTreeIter maker;
    ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &maker));
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, &maker), 2);
    pane.onClearPluginDatabase();
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);
}

TEST_F(NativePreferences, GoingWithAReloadPendingIsSafe)
{
    view->uis[2].button->mouseDown();
    ASSERT_NE(view->pendingReload, 0u);
    view.reset();
    EXPECT_EQ(Application::Application::get().pimpl().native_preferences_view, nullptr);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(120));
}

} // namespace
