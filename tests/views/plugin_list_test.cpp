// The Plugins tab with an engine: the rows of the known list (twins in two
// formats are two rows), the folder selection kept by the refresh tick, the
// stored folder forms and the defaults, Clear (also while a scan runs), a real
// Rescan of a folder outside the defaults, and columns a narrow window hides.
#include "application/settings.h"
#include "ui_toolkit/stage_access.h"
#include "audio/plugin_scan_lists.h"
#include "audio/plugin_scanning.h"
#include "tests/support/environment.h"
#include "tests/views/preferences_engine.h"
#include "ui_toolkit/list_box.h"
#include "ui_toolkit/text_node.h"
#include "views/plugin_preferences.h"
#include "views/plugin_row.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <boost/filesystem.hpp>

namespace {

juce::PluginDescription plugin(const char* maker, const char* name, const char* format, const char* file)
{
    juce::PluginDescription d;
    d.manufacturerName = maker;
    d.name = name;
    d.pluginFormatName = format;
    d.fileOrIdentifier = file;
    d.uniqueId = juce::String(file).hashCode();
    return d;
}

struct PluginList : vyr::test::preferences_engine
{
    static Application::Application::PImpl& app() { return Application::Application::get().pimpl(); }
    views::plugin_preferences& open()
    {
        page = &root->add_child<views::plugin_preferences>();
        return *page;
    }
    std::vector<std::string> plugin_rows() const
    {
        std::vector<std::string> shown;
        for (const auto& child : page->plugin_list->rows().children)
        {
            const auto& row = dynamic_cast<const views::plugin_row&>(*child);
            shown.push_back(row.name_label->text_value + " " + row.format_label->text_value);
        }
        return shown;
    }
    std::vector<std::string> folder_rows() const
    {
        std::vector<std::string> shown;
        for (const auto& row : page->directory_list->rows().children)
            shown.push_back(static_cast<const kiv::text_node&>(*row).text_value);
        return shown;
    }
    static std::vector<std::string> folders(const juce::FileSearchPath& path)
    {
        std::vector<std::string> result;
        for (int i = 0; i < path.getNumPaths(); ++i)
            result.push_back(juce::File(path[i]).getFullPathName().toStdString());
        return result;
    }
    static bool knows(const juce::String& file)
    {
        for (const auto& d : engine().knownPlugins.getTypes())
            if (d.fileOrIdentifier.endsWith(file))
                return true;
        return false;
    }

    views::plugin_preferences* page = nullptr;
};

using strings = std::vector<std::string>;

TEST_F(PluginList, EveryKnownPluginIsARowAndTheTickKeepsTheSelectedFolder)
{
    auto& known = engine().knownPlugins;
    known.addType(plugin("Zam", "ZamComp", "LV2", "urn:zamaudio:ZamComp"));
    known.addType(plugin("Zam", "ZamComp", "VST3", "/usr/lib/vst3/ZamComp.vst3"));
    known.addType(plugin("Zam", "ZamComp", "VST", "/usr/lib/vst/ZamComp-vst.so"));
    known.addType(plugin("x42", "abc Delay", "LV2", "http://x42-plugins.com/delay"));
    app().plugin_search_path() = juce::FileSearchPath();
    auto& tab = open();
    EXPECT_EQ(plugin_rows(), (strings { "abc Delay LV2", "ZamComp LV2", "ZamComp VSTi", "ZamComp VST3i" }));

    tab.add_folders({ "/opt/a", "/opt/b", "/opt/c" });
    kiv::event click;
    tab.directory_list->rows().children[2]->on_mouse_click(click);
    // No scan yet in this run: the tick does nothing.
    known.addType(plugin("Acme", "Later", "VST3", "/opt/later.vst3"));
    tab.tick();
    EXPECT_EQ(plugin_rows().size(), 4u);
    // A scan has started: the tick shows the list again and keeps row 2 selected.
    app().scanPlugins();
    ASSERT_TRUE(app().scan_started());
    tab.tick();
    EXPECT_GE(plugin_rows().size(), 5u);
    EXPECT_EQ(tab.selected_directory, 2);
    EXPECT_EQ(tab.directory_list->rows().children[2]->fill_color, kiv::colors::vantor_blue.with_alpha(0x99));
    tab.remove_folder();
    EXPECT_EQ(folder_rows(), (strings { "/opt/a", "/opt/b" }));
}

TEST_F(PluginList, StoredFolderFormsAndTheDefaults)
{
    const auto defaults = folders(Audio::PluginScanning::default_search_path(engine().formatManager));
    ASSERT_FALSE(defaults.empty());
    EXPECT_NE(std::find(defaults.begin(), defaults.end(), "/usr/lib/vst3"), defaults.end());
    struct Case { const char* stored; strings shown; };
    auto& settings = Application::settings::user();
    for (const auto& c : { Case { nullptr, defaults }, Case { "<storedPluginDirs", defaults },
                           Case { "<storedPluginDirs><pluginDir path=\"/opt/vst\"/>", defaults },
                           Case { "<otherList/>", defaults },
                           Case { "<storedPluginDirs/>", {} },
                           Case { R"(<storedPluginDirs><pluginDir path="/opt/vst"/><pluginDir/></storedPluginDirs>)",
                                  { "/opt/vst" } } })
    {
        if (c.stored == nullptr)
            settings.removeValue("storedPluginDirs");
        else
            settings.setValue("storedPluginDirs", c.stored);
        app().build_plugin_search_path();
        EXPECT_EQ(folders(app().plugin_search_path()), c.shown) << (c.stored ? c.stored : "absent");
    }
    auto& tab = open();
    tab.restore_defaults();
    EXPECT_EQ(folder_rows(), defaults);
}

TEST_F(PluginList, ClearForgetsEveryPluginAndStoresTheEmptyList)
{
    engine().knownPlugins.addType(plugin("Zam", "ZamComp", "VST3", "/usr/lib/vst3/ZamComp.vst3"));
    Application::settings::user().setValue(Audio::PluginScanning::Master::failedPluginsKey, "/opt/bad.so");
    auto& tab = open();
    ASSERT_EQ(plugin_rows().size(), 1u);
    tab.clear_plugins();
    EXPECT_TRUE(plugin_rows().empty());
    EXPECT_EQ(engine().knownPlugins.getNumTypes(), 0);
    const auto stored = Application::settings::user().getXmlValue("pluginList");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getNumChildElements(), 0);
    EXPECT_TRUE(Audio::PluginScanning::read_failed_plugins(
                    Application::settings::user().getValue(Audio::PluginScanning::Master::failedPluginsKey).toStdString())
                    .empty());
}

TEST_F(PluginList, ClearWhileAScanRunsIsSafe)
{
    app().plugin_search_path() = juce::FileSearchPath();
    auto& tab = open();
    // The scan walks the system's LV2 plug-ins on its own thread meanwhile.
    tab.rescan();
    ASSERT_TRUE(vyr::test::run_main_loop_until([] { return app().scan_started(); }));
    for (int i = 0; i < 3 && app().scanner()->scanning.load(); ++i)
    {
        vyr::test::run_main_loop_for(std::chrono::milliseconds(200));
        tab.clear_plugins();
        tab.tick();
    }
    EXPECT_TRUE(vyr::test::run_main_loop_until([] { return !app().scanner()->scanning.load(); },
                                               std::chrono::seconds(240)));
    tab.tick();
    EXPECT_EQ(static_cast<int>(plugin_rows().size()), engine().knownPlugins.getNumTypes());
    // The scan's last progress reports are still queued for the main thread.
    vyr::test::run_main_loop_for(std::chrono::milliseconds(200));
}

TEST_F(PluginList, RescanStartsTheScanBeforeItReturnsAndTheFoldersMayChangeAtOnce)
{
    app().plugin_search_path() = juce::FileSearchPath();
    auto& tab = open();
    tab.add_folders({ "/usr/lib/lxvst" });
    tab.rescan();
    // Claimed and started on the main thread, as at start-up: nothing is left
    // for a worker that would read the folders or the scan master later.
    EXPECT_TRUE(app().scan_started());
    tab.restore_defaults();
    tab.add_folders({ "/usr/lib/lxvst" });
    // Shutting down stops the scan at once; nothing reads the scan master afterwards.
    app().stop_plugin_scan();
    EXPECT_EQ(app().scanner(), nullptr);
    vyr::test::run_main_loop_for(std::chrono::milliseconds(200));
}

TEST_F(PluginList, RescanFindsThePluginsOfAnAddedFolder)
{
    // Dragonfly's VST2 plug-ins live outside the default folders.
    ASSERT_TRUE(boost::filesystem::exists("/usr/lib/lxvst/DragonflyHallReverb-vst.so"));
    app().plugin_search_path() = juce::FileSearchPath();
    auto& tab = open();
    tab.add_folders({ "/usr/lib/lxvst" });
    tab.rescan();
    ASSERT_TRUE(vyr::test::run_main_loop_until([] { return app().scan_started(); }));
    ASSERT_TRUE(vyr::test::run_main_loop_until([] { return !app().scanner()->scanning.load(); },
                                               std::chrono::seconds(240)));
    EXPECT_TRUE(knows("DragonflyHallReverb-vst.so"));
    vyr::test::run_main_loop_for(std::chrono::milliseconds(200));
    tab.tick();
    const auto rows = plugin_rows();
    const auto hall = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find("Hall") != std::string::npos && row.size() > 4 && row.substr(row.size() - 5) == " VSTi";
    });
    EXPECT_NE(hall, rows.end()) << testing::PrintToString(rows);
}

TEST_F(PluginList, ANarrowWindowHidesTheColumnsThatDoNotFit)
{
    engine().knownPlugins.addType(plugin("Zam", "ZamComp", "VST3", "/usr/lib/vst3/ZamComp.vst3"));
    kiv::detail::impl_of(stage()).content_resized({ 1400, 800 });
    open();
    const auto visible = [this] {
        std::vector<bool> shown;
        const auto& row = dynamic_cast<const views::plugin_row&>(*page->plugin_list->rows().children.at(0));
        for (const auto* label : { row.manufacturer_label, row.name_label, row.format_label, row.inputs_label,
                                   row.outputs_label, row.file_label })
            shown.push_back(label->visible);
        return shown;
    };
    EXPECT_EQ(visible(), (std::vector<bool> { true, true, true, true, true, true }));
    kiv::detail::impl_of(stage()).content_resized({ 800, 800 });
    EXPECT_EQ(visible(), (std::vector<bool> { true, true, false, false, false, false }));
}

} // namespace
