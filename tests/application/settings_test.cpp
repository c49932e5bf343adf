#include "application/application.h"
#include "application/settings.h"
#include "application/temp_folders.h"
#include "ui_toolkit/settings.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <juce_data_structures/juce_data_structures.h>

#include <fstream>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

struct ApplicationFixture : testing::Test
{
    void SetUp() override { Application::Application::get().pimpl().initialize(); }
    void TearDown() override { Application::Application::destroy(); }
};

} // namespace

TEST_F(ApplicationFixture, IsTheObjectRootWithItsFixedId)
{
    auto& app = Application::Application::get();
    EXPECT_EQ(Application::Object::root, &app);
    EXPECT_EQ(app.name(), "VYR");
    // The id derived from the name "Application" (taken now, so derived by hand).
    std::uint64_t h = 10007;
    for (unsigned char c : std::string("Application"))
        h = h * 127 + c;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(app.id().data[i], i < 8 ? static_cast<unsigned char>(h >> (8 * i)) : 0) << i;
    EXPECT_EQ(Application::Object::forId(app.id()), &app);
    EXPECT_EQ(app.write()->getTagName(), "application");
}

TEST_F(ApplicationFixture, StringsAreStoredInTheSettingsFileAtOnce)
{
    EXPECT_EQ(Application::settings::load_string("windowRect"), "");
    Application::settings::save_string("windowRect", "10 20 1024 768");
    Application::settings::save_string("mruSongs", "caf\xc3\xa9");
    EXPECT_EQ(Application::settings::load_string("windowRect"), "10 20 1024 768");
    EXPECT_EQ(Application::settings::load_string("WindowRect"), ""); // keys are case-sensitive
    EXPECT_EQ(Application::settings::load_string("mruSongs"), "caf\xc3\xa9");

    const auto file = Application::settings::user().getFile();
    EXPECT_EQ(file.getFileName(), "Brevant.settings");
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Preferences");
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "PROPERTIES");
    bool found = false;
    for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
        found = found || (value->getStringAttribute("name") == "windowRect" && value->getStringAttribute("val") == "10 20 1024 768");
    EXPECT_TRUE(found);
}

TEST_F(ApplicationFixture, StartUpTakesTheDisplaySwitchesFromTheSettings)
{
    auto& store = Application::settings::user();
    store.removeValue("neonGlow");
    store.removeValue("fpsLimited");
    store.saveIfNeeded();
    const auto restart = [] {
        Application::Application::destroy();
        Application::Application::get().pimpl().initialize();
    };
    restart();
    EXPECT_FALSE(settings::glow_enabled); // absent: no glow, limited frame rate
    EXPECT_TRUE(settings::fps_limited.load());

    Application::settings::user().setValue("neonGlow", true);
    Application::settings::user().setValue("fpsLimited", false);
    restart(); // the store writes what is pending as it goes
    EXPECT_TRUE(settings::glow_enabled);
    EXPECT_FALSE(settings::fps_limited.load());
    Application::settings::user().removeValue("neonGlow");
    Application::settings::user().removeValue("fpsLimited");
}

TEST(TempFolders, StartupFolderIsPrivateAndWipedEvenWhenAFileStandsInItsPlace)
{
    const auto root = Application::temp_folders::user_root();
    struct stat info {};
    ASSERT_EQ(::stat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    fs::remove_all(root / "VYR");
    std::ofstream(root / "VYR").put('x'); // a plain file of that name
    auto folder = Application::temp_folders::reset_startup_folder();
    EXPECT_TRUE(fs::is_directory(folder));
    std::ofstream(folder / "left over").put('x');
    folder = Application::temp_folders::reset_startup_folder();
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_NE(Application::temp_folders::staging_folder(), folder);
}

TEST(TempFolders, ASymlinkedUserRootIsRefused)
{
    const auto root = Application::temp_folders::user_root();
    const auto elsewhere = root.parent_path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::rename(root, root.parent_path() / "moved-root");
    fs::create_directory_symlink(elsewhere, root);
    EXPECT_THROW(Application::temp_folders::user_root(), std::runtime_error);
    fs::remove(root);
    fs::rename(root.parent_path() / "moved-root", root);
    EXPECT_NO_THROW(Application::temp_folders::user_root());
}

TEST(SettingsFile, OneTooDeeplyNestedForTheReaderIsKeptAsideAndTheSettingsStartAfresh)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const auto folder = fs::path(config) / "Brevant" / "Preferences";
    fs::create_directories(folder);
    const auto file = folder / "Brevant.settings";
    std::string deep = "<PROPERTIES><VALUE name=\"windowRect\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    std::ofstream(file.string(), std::ios::binary) << deep;

    Application::Application::get().pimpl().initialize();
    EXPECT_EQ(Application::settings::load_string("windowRect"), "");
    const auto aside = folder / "Brevant.settings.unreadable";
    ASSERT_TRUE(fs::exists(aside));
    std::ifstream in(aside.string(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), deep);
    Application::Application::destroy();
    fs::remove(aside);
    fs::remove(file);
}
