// The Plugins tab: the folder list edited and stored at once, and the rows
// of known plug-ins.
#include "application/application.h"
#include "application/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"
#include "views/plugin_preferences.h"
#include "views/plugin_row.h"
#include "views/view_colors.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

namespace {

struct PluginsTab : testing::Test
{
    PluginsTab()
    {
        Application::Application::get().pimpl().initialize();
        Application::Application::get().pimpl().plugin_search_path() = juce::FileSearchPath();
        auto& s = *Application::Application::get().stage();
        root = s.root(std::make_shared<kiv::node>(s, nullptr));
        page = &root->add_child<views::plugin_preferences>();
    }
    ~PluginsTab() override { Application::Application::destroy(); }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> shown;
        for (const auto& row : page->directory_list->rows().children)
            shown.push_back(static_cast<const kiv::text_node&>(*row).text_value);
        return shown;
    }
    static std::vector<std::string> stored()
    {
        std::vector<std::string> folders;
        const auto text = Application::settings::user().getValue("storedPluginDirs");
        EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
        EXPECT_FALSE(text.containsChar('\n')) << text;
        const auto xml = juce::parseXML(text);
        EXPECT_NE(xml, nullptr);
        if (xml != nullptr)
        {
            EXPECT_EQ(xml->getTagName(), "storedPluginDirs");
            for (const auto* dir : xml->getChildWithTagNameIterator("pluginDir"))
                folders.push_back(dir->getStringAttribute("path").toStdString());
        }
        return folders;
    }

    kiv::node* root = nullptr;
    views::plugin_preferences* page = nullptr;
};

using Folders = std::vector<std::string>;

TEST_F(PluginsTab, FolderEditsShowAndAreStoredAtOnce)
{
    EXPECT_TRUE(rows().empty());
    page->add_folders({ "/opt/vst", "/opt/lv2", "/opt/vst", "relative/folder" });
    EXPECT_EQ(rows(), (Folders { "/opt/vst", "/opt/lv2" }));
    EXPECT_EQ(stored(), (Folders { "/opt/vst", "/opt/lv2" }));
    EXPECT_EQ(page->selected_directory, 0);

    // Down moves the selected row and keeps it selected; down on the last one does nothing.
    page->move_folder(+1);
    EXPECT_EQ(rows(), (Folders { "/opt/lv2", "/opt/vst" }));
    EXPECT_EQ(page->selected_directory, 1);
    EXPECT_EQ(page->directory_list->rows().children[1]->fill_color, kiv::colors::vantor_blue.with_alpha(0x99));
    page->move_folder(+1);
    EXPECT_EQ(rows(), (Folders { "/opt/lv2", "/opt/vst" }));
    page->move_folder(-1);
    EXPECT_EQ(stored(), (Folders { "/opt/vst", "/opt/lv2" }));

    // A click selects a row without rebuilding the list; remove takes the selected one.
    const auto& second = page->directory_list->rows().children[1];
    kiv::event click;
    second->on_mouse_click(click);
    EXPECT_EQ(page->selected_directory, 1);
    page->remove_folder();
    EXPECT_EQ(rows(), (Folders { "/opt/vst" }));
    page->remove_folder();
    page->remove_folder(); // nothing left: stores an empty list
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(stored().empty());

    // The next start reads the stored, empty list instead of the defaults.
    auto& app = Application::Application::get().pimpl();
    app.build_plugin_search_path();
    EXPECT_EQ(app.plugin_search_path().getNumPaths(), 0);
}

TEST_F(PluginsTab, TheStoredFoldersAreTheSearchPathOfTheNextStart)
{
    page->add_folders({ "/opt/vst", "/opt/lv2" });
    auto& app = Application::Application::get().pimpl();
    app.plugin_search_path() = juce::FileSearchPath();
    app.build_plugin_search_path();
    Folders read;
    for (int i = 0; i < app.plugin_search_path().getNumPaths(); ++i)
        read.push_back(app.plugin_search_path()[i].getFullPathName().toStdString());
    EXPECT_EQ(read, (Folders { "/opt/vst", "/opt/lv2" }));
}

TEST(PluginRow, ShowsTheDescriptionWithTheFormatSuffixAndKeepsItsStripe)
{
    Application::Application::get().pimpl().initialize();
    auto& s = *Application::Application::get().stage();
    auto* root = s.root(std::make_shared<kiv::node>(s, nullptr));
    juce::PluginDescription d;
    d.manufacturerName = "Zam";
    d.name = "ZamComp";
    d.pluginFormatName = "VST3";
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
    d.fileOrIdentifier = "/usr/lib/vst3/ZamComp.vst3";
    struct Case { const char* format; bool instrument; const char* shown; };
    for (const auto c : { Case { "VST3", false, "VST3i" }, Case { "VST", true, "VST Instrument" },
                          Case { "LV2", true, "LV2" } })
    {
        d.pluginFormatName = c.format;
        d.isInstrument = c.instrument;
        EXPECT_EQ(views::plugin_format_text(d), c.shown) << c.format;
    }
    auto& odd = root->add_child<views::plugin_row>(1, 7, d);
    EXPECT_EQ(odd.name_label->text_value, "ZamComp");
    EXPECT_EQ(odd.file_label->text_value, "/usr/lib/vst3/ZamComp.vst3");
    EXPECT_EQ(odd.inputs_label->text_value, "2");
    EXPECT_EQ(odd.plugin_index, 7);
    const auto stripe = views::odd_row_fill.with_alpha(0x1a);
    EXPECT_EQ(odd.fill_color, stripe);
    odd.fill_color = kiv::colors::white;
    odd.on_mouse_exit({});
    EXPECT_EQ(odd.fill_color, stripe);
    EXPECT_EQ(root->add_child<views::plugin_row>(2, 8, d).fill_color, kiv::colors::transparent);
    Application::Application::destroy();
}

} // namespace
