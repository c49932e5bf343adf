// The application decides which plug-in files need a scan and scans them in
// the background: new files once, failed ones again only after the failed
// list was cleared. Runs against a real JACK server, as the engine root needs
// a device.
#include "application/application.h"
#include "application/plugin_scan_progress.h"
#include "application/settings.h"
#include "audio/context.h"
#include "audio/plugin_scan_lists.h"
#include "audio/plugin_scanning.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"
#include "views/plugin_preferences.h"
#include "views/plugin_row.h"
#include "tests/support/environment.h"
#include "tests/support/jack_server.h"

#include <gtest/gtest.h>

#include <fstream>

#include <boost/filesystem.hpp>
#include <juce_data_structures/juce_data_structures.h>

namespace fs = boost::filesystem;

namespace {

struct ScanOrchestration : testing::Test
{
    void SetUp() override { Application::Application::get().pimpl().initialize(); }
    void TearDown() override { Application::Application::destroy(); }

    static Application::Application::PImpl& app() { return Application::Application::get().pimpl(); }

    /// Runs a scan request and what it starts to the end; what it printed.
    static std::string scanToTheEnd()
    {
        testing::internal::CaptureStdout();
        app().scanPlugins();
        EXPECT_TRUE(vyr::test::run_main_loop_until([] { return !app().scanner()->scanning.load(); },
                                                   std::chrono::seconds(60)));
        return testing::internal::GetCapturedStdout();
    }

    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

} // namespace

TEST_F(ScanOrchestration, NewFilesAreScannedOnceAndFailedOnesAgainOnlyAfterClearing)
{
    const auto plugins = vyr::test::fresh_folder("plugins");
    const auto empty = vyr::test::fresh_folder("no-plugins");
    fs::create_directories(plugins / "ZamComp.vst3");
    for (const auto& entry : fs::recursive_directory_iterator("/usr/lib/vst3/ZamComp.vst3"))
    {
        const auto target = plugins / "ZamComp.vst3" / fs::relative(entry.path(), "/usr/lib/vst3/ZamComp.vst3");
        if (fs::is_directory(entry.path()))
            fs::create_directories(target);
        else
            fs::copy_file(entry.path(), target);
    }
    fs::create_directories(plugins / "Broken.vst3" / "Contents" / "x86_64-linux");
    std::ofstream(plugins / "Broken.vst3" / "Contents" / "x86_64-linux" / "Broken.so") << "not a plug-in";

    juce::XmlElement dirs("storedPluginDirs");
    for (const auto& path : { plugins.string(), plugins.string(), std::string("relative/folder"), empty.string() })
        dirs.createNewChildElement("pluginDir")->setAttribute("path", juce::String(path));
    dirs.createNewChildElement("anyName")->setAttribute("path", juce::String(empty.string()));
    Application::settings::user().setValue("storedPluginDirs", &dirs);
    // Whatever an earlier start of this process stored is not this test's.
    Application::settings::user().removeValue("failedPlugins");
    Application::settings::user().removeValue("pluginList");

    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    app().start_engine();
    // The stored folders replace the defaults; each is there once, relative texts are not folders.
    const auto& path = app().plugin_search_path();
    ASSERT_EQ(path.getNumPaths(), 2);
    EXPECT_EQ(path[0].getFullPathName().toStdString(), plugins.string());
    EXPECT_EQ(path[1].getFullPathName().toStdString(), empty.string());
    EXPECT_FALSE(app().scan_started());

    const std::string zamComp = (plugins / "ZamComp.vst3").string();
    const std::string broken = (plugins / "Broken.vst3").string();
    const auto first = scanToTheEnd();
    EXPECT_TRUE(app().scan_started());
    EXPECT_EQ(count(first, "Plugins requiring scan: \n"), 1) << first;
    EXPECT_EQ(count(first, "Plugins requiring scan: " + zamComp + "\n"), 1) << first;
    EXPECT_EQ(count(first, "FAILED: " + broken + "\n"), 1) << first;
    const auto known = app().scanner()->known_plugins();
    EXPECT_TRUE(std::binary_search(known.begin(), known.end(), zamComp));

    // Nothing new: nothing printed, nothing scanned; the failed file is left alone.
    EXPECT_EQ(scanToTheEnd(), "");

    app().clear_failed_plugin_list();
    EXPECT_EQ(app().engine()->crashedPluginsFile.loadFileAsString(), "");
    EXPECT_EQ(Application::settings::load_string("failedPlugins").find("Broken"), std::string::npos);
    const auto again = scanToTheEnd();
    EXPECT_EQ(count(again, "Plugins requiring scan: " + broken + "\n"), 1) << again;
    EXPECT_EQ(count(again, "Plugins requiring scan: " + zamComp + "\n"), 0) << again;

    // The Plugins tab lists what is known, restores the formats' folders and forgets everything on Clear.
    auto& stage = *Application::Application::get().stage();
    auto* root = stage.root(std::make_shared<kiv::node>(stage, nullptr));
    auto& page = root->add_child<views::plugin_preferences>();
    bool listed = false;
    for (const auto& row : page.plugin_list->rows().children)
        listed = listed || static_cast<views::plugin_row&>(*row).file_label->text_value == zamComp;
    EXPECT_TRUE(listed);
    page.restore_defaults();
    const auto defaults = Audio::PluginScanning::default_search_path(app().engine()->formatManager);
    EXPECT_EQ(app().plugin_search_path().toString(), defaults.toString());
    page.clear_plugins();
    EXPECT_EQ(app().engine()->knownPlugins.getNumTypes(), 0);
    EXPECT_TRUE(page.plugin_list->rows().children.empty());
    const auto stored = juce::parseXML(Application::settings::user().getValue("pluginList"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->getNumChildElements(), 0);
    Application::Application::destroy(); // the engine goes before its server does
}

TEST_F(ScanOrchestration, AScanStoppedByQuittingMarksOnlyWhatItTriedAsFailed)
{
    // Enough copies of a good plug-in that the quit comes while the scan works on them.
    const auto plugins = vyr::test::fresh_folder("many-plugins");
    constexpr int copies = 12;
    for (int i = 0; i < copies; ++i)
    {
        // A bundle's binary is named after the bundle.
        const auto name = "Copy" + std::to_string(i);
        const auto bundle = plugins / (name + ".vst3");
        for (const auto& entry : fs::recursive_directory_iterator("/usr/lib/vst3/ZamComp.vst3"))
        {
            auto target = bundle / fs::relative(entry.path(), "/usr/lib/vst3/ZamComp.vst3");
            if (target.filename() == "ZamComp.so")
                target = target.parent_path() / (name + ".so");
            if (fs::is_directory(entry.path()))
                fs::create_directories(target);
            else
                fs::copy_file(entry.path(), target);
        }
    }
    fs::create_directories(plugins / "Broken.vst3" / "Contents" / "x86_64-linux");
    std::ofstream(plugins / "Broken.vst3" / "Contents" / "x86_64-linux" / "Broken.so") << "not a plug-in";
    juce::XmlElement dirs("storedPluginDirs");
    dirs.createNewChildElement("pluginDir")->setAttribute("path", juce::String(plugins.string()));
    Application::settings::user().setValue("storedPluginDirs", &dirs);
    Application::settings::user().removeValue("failedPlugins");
    Application::settings::user().removeValue("pluginList");

    vyr::test::jack_server server;
    ASSERT_TRUE(server.ready()) << "jackd did not start";
    app().start_engine();
    app().clear_failed_plugin_list();
    testing::internal::CaptureStdout();
    app().scanPlugins();
    // Quit as soon as the first plug-in is known.
    ASSERT_TRUE(vyr::test::run_main_loop_until([] { return app().engine()->knownPlugins.getNumTypes() > 0; },
                                               std::chrono::seconds(60)));
    Application::Application::destroy();
    const auto printed = testing::internal::GetCapturedStdout();

    Application::Application::get().pimpl().initialize();
    const auto failed = Audio::PluginScanning::read_failed_plugins(Application::settings::load_string("failedPlugins"));
    for (const auto& entry : failed)
        EXPECT_EQ(entry, (plugins / "Broken.vst3").string()) << "only a plug-in that really failed is listed\n" << printed;
    app().start_engine();
    EXPECT_EQ(app().engine()->crashedPluginsFile.loadFileAsString().trim(), "") << "nothing in flight was blamed";
    // Only the copies count: LV2 always finds the system's own plug-ins as well.
    const auto copiesKnown = [&plugins] {
        std::vector<std::string> known;
        for (const auto& entry : app().scanner()->known_plugins())
            if (entry.rfind((plugins / "Copy").string(), 0) == 0)
                known.push_back(entry);
        return known;
    };
    const auto known = copiesKnown();
    ASSERT_LT(known.size(), std::size_t(copies)) << "the quit came after the scan had finished; nothing to check";
    // The next start scans what the stopped one did not reach, and no more.
    const auto again = scanToTheEnd();
    for (int i = 0; i < copies; ++i)
    {
        const auto copy = (plugins / ("Copy" + std::to_string(i) + ".vst3")).string();
        const bool wasKnown = std::binary_search(known.begin(), known.end(), copy);
        EXPECT_EQ(count(again, "Plugins requiring scan: " + copy + "\n"), wasKnown ? 0 : 1) << copy;
    }
    EXPECT_EQ(copiesKnown().size(), std::size_t(copies)) << again;
    Application::Application::destroy(); // the engine goes before its server does
}

TEST(ScanProgress, TheFlashMessageShowsTheRoundedPercentage)
{
    struct Case { double fraction; const char* text; };
    for (const auto c : { Case { 0.456, "Please wait, scanning plugins... 46% - Zam" },
                          Case { 0.995, "Please wait, scanning plugins... 100% - Zam" },
                          Case { 0.004, "Please wait, scanning plugins... 0% - Zam" } })
        EXPECT_EQ(Application::scan_progress_text(c.fraction, "Zam"), c.text) << c.fraction;
}
