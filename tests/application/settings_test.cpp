#include "application/application.h"
#include "application/settings.h"
#include "application/temp_folders.h"
#include "ui_toolkit/settings.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <juce_data_structures/juce_data_structures.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    EXPECT_TRUE(app.children().empty()) << "no patch bay before the engine starts";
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

TEST_F(ApplicationFixture, AValueRemovedAfterARestartIsGoneAndStaysGone)
{
    Application::settings::save_string("pluginList", "<KNOWNPLUGINS/>");
    Application::Application::destroy();
    Application::Application::get().pimpl().initialize();
    Application::settings::user().removeValue("pluginList");
    EXPECT_EQ(Application::settings::load_string("pluginList"), "");
    Application::settings::save_string("windowRect", "0 0 800 600");
    Application::Application::destroy();
    Application::Application::get().pimpl().initialize();
    EXPECT_EQ(Application::settings::load_string("pluginList"), "");
    EXPECT_EQ(Application::settings::load_string("windowRect"), "0 0 800 600");
}

TEST(TempFolders, EachInstanceOwnsItsStartupFolderAndOnlyThoseOfEndedInstancesAreWiped)
{
    const auto root = Application::temp_folders::user_root();
    struct stat info {};
    ASSERT_EQ(::stat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // What an instance that ended left: its folder and lock file, and the folder all instances once shared.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const auto endedFolder = root / ("VYR-" + std::to_string(ended));
    fs::create_directories(endedFolder);
    std::ofstream(endedFolder / "left over").put('x');
    std::ofstream(root / ("VYR-" + std::to_string(ended) + ".lock")).put('x');
    fs::remove_all(root / "VYR");
    std::ofstream(root / "VYR").put('x'); // a plain file of that name
    // Another instance that runs: it holds its folder while this one starts.
    int toOther[2], fromOther[2];
    ASSERT_EQ(::pipe(toOther), 0);
    ASSERT_EQ(::pipe(fromOther), 0);
    const pid_t other = ::fork();
    if (other == 0)
    {
        int status = 1;
        {
            Application::temp_folders::startup_folder held;
            std::ofstream(held.path() / "in use").put('x');
            char c = 'r';
            if (::write(fromOther[1], &c, 1) == 1 && ::read(toOther[0], &c, 1) == 1)
                status = 0;
        }
        ::_exit(status);
    }
    char c = 0;
    ASSERT_EQ(::read(fromOther[0], &c, 1), 1);
    const auto otherFolder = root / ("VYR-" + std::to_string(other));
    ASSERT_TRUE(fs::exists(otherFolder / "in use"));
    const auto staged = Application::temp_folders::staging_folder() / "0123456789abcdef0123456789abcdef.wav";
    std::ofstream(staged).put('x');
    const auto otherSong = root / "1a2b-3c4d-5e6f-7a8b";
    fs::create_directories(otherSong);
    std::ofstream(otherSong / "autosave.xml").put('x');

    {
        Application::temp_folders::startup_folder mine;
        EXPECT_EQ(mine.path(), root / ("VYR-" + std::to_string(::getpid())));
        EXPECT_TRUE(fs::is_directory(mine.path()));
        EXPECT_TRUE(fs::is_empty(mine.path()));
        EXPECT_NE(Application::temp_folders::staging_folder(), mine.path());
        EXPECT_FALSE(fs::exists(endedFolder));
        EXPECT_FALSE(fs::exists(root / ("VYR-" + std::to_string(ended) + ".lock")));
        EXPECT_FALSE(fs::exists(root / "VYR"));
        EXPECT_TRUE(fs::exists(otherFolder / "in use")) << "a running instance keeps its folder";
        EXPECT_TRUE(fs::exists(staged));
        EXPECT_TRUE(fs::exists(otherSong / "autosave.xml"));
        std::ofstream(mine.path() / "left over").put('x');
    }
    EXPECT_FALSE(fs::exists(root / ("VYR-" + std::to_string(::getpid())))) << "the folder goes with its instance";

    c = 'g';
    ASSERT_EQ(::write(toOther[1], &c, 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(otherFolder));
    for (const int fd : { toOther[0], toOther[1], fromOther[0], fromOther[1] })
        ::close(fd);
    fs::remove(staged);
    fs::remove_all(otherSong);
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

TEST(SettingsFile, OneTheReaderCannotTakeIsKeptAsideAndTheSettingsStartAfresh)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const auto folder = fs::path(config) / "Brevant" / "Preferences";
    fs::create_directories(folder);
    const auto file = folder / "Brevant.settings";
    const auto aside = folder / "Brevant.settings.unreadable";
    std::string deep = "<PROPERTIES><VALUE name=\"windowRect\">";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const std::pair<const char*, std::string> cases[] {
        { "nested too deeply for the recursive reader", deep },
        // The reader loops for ever on an instruction before text.
        { "a processing instruction", "<?xml version=\"1.0\"?><PROPERTIES><?x?>text</PROPERTIES>" },
        { "no valid UTF-8", "<PROPERTIES><VALUE name=\"windowRect\" val=\"\xff\xfe\"/></PROPERTIES>" },
        // The reader makes a nameless attribute of the second, which crashes the store.
        // The store writes each value out on one line; the library's writer fails there.
        { "text before an element with long attributes",
          "<PROPERTIES><VALUE name=\"windowRect\"><p>=<h a=\"Desk\" o8888888888888888888888888888888erride=\"Main\" "
          "e=\"x\"/></p></VALUE></PROPERTIES>" },
        { "attributes run together", "<PROPERTIES><VALUE name=\"windowRect\"><r a=\"1\"b=\"2\"/></VALUE></PROPERTIES>" },
    };
    for (const auto& [what, bytes] : cases)
    {
        SCOPED_TRACE(what);
        std::ofstream(file.string(), std::ios::binary) << bytes;
        Application::Application::get().pimpl().initialize();
        EXPECT_EQ(Application::settings::load_string("windowRect"), "");
        ASSERT_TRUE(fs::exists(aside));
        std::ifstream in(aside.string(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
        Application::Application::destroy();
        fs::remove(aside);
        fs::remove(file);
    }

    // What the store itself writes reads back.
    Application::Application::get().pimpl().initialize();
    Application::settings::save_string("windowRect", "<rect x=\"1\"/>");
    Application::Application::destroy();
    Application::Application::get().pimpl().initialize();
    EXPECT_EQ(Application::settings::load_string("windowRect"), "<rect x=\"1\"/>");
    EXPECT_FALSE(fs::exists(aside));
    Application::Application::destroy();
    fs::remove(file);
}
