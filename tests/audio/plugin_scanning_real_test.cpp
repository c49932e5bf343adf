// The scan over real plug-ins installed from Debian, in each hosted format,
// and over a plug-in built by the test suite that crashes its host.
#include "audio/known_plugins_xml.h"
#include "audio/plugin_formats.h"
#include "audio/plugin_scan_lists.h"
#include "audio/plugin_scanning.h"
#include "tests/support/environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <cstdlib>

namespace fs = boost::filesystem;
using Audio::PluginScanning::Master;
using testing::Contains;
using testing::Not;

namespace {

const char* const pianoUri = "http://drobilla.net/plugins/mda/Piano";

/// A plug-in folder with a few of the system's VST2 and VST3 plug-ins, a file
/// that only looks like a plug-in and, when asked, the plug-in that crashes.
fs::path pluginFolder(const fs::path& root, bool withCrasher)
{
    const auto folder = root / "plugins";
    fs::create_directories(folder / "vst3");
    fs::create_symlink("/usr/lib/vst/Kars-vst.so", folder / "Kars-vst.so");
    fs::create_symlink("/usr/lib/vst/ZamComp-vst.so", folder / "ZamComp-vst.so");
    fs::create_directory_symlink("/usr/lib/vst3/ZamComp.vst3", folder / "vst3" / "ZamComp.vst3");
    fs::create_directory_symlink("/usr/lib/vst3/ZamEQ2.vst3", folder / "vst3" / "ZamEQ2.vst3");
    std::ofstream(folder / "NotAPlugin-vst.so") << "not an ELF file";
    if (withCrasher)
        fs::create_symlink(fs::path(VYR_TEST_PLUGIN_DIR) / "Crasher-vst.so", folder / "Crasher-vst.so");
    return folder;
}

juce::PropertiesFile::Options immediateSaving()
{
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    return options;
}

/// One scanner over its own known list, formats, settings and crashed-plug-ins file.
struct Scanner
{
    explicit Scanner(const fs::path& state)
        : crashedFile((state / ".crashed_plugins").string()),
          settings(juce::File((state / "scan.settings").string()), immediateSaving()),
          searchPath(juce::File((state / "plugins").string()).getFullPathName())
    {
        Audio::add_plugin_formats(formats);
        // As at start-up: the list stored by earlier scans.
        if (auto stored = settings.getXmlValue(Master::pluginListKey))
            Audio::read_known_plugins(known, *stored);
        master = std::make_unique<Master>(searchPath, Audio::PluginScanning::Catalogue { known, formats, crashedFile, settings },
                                          [this](int, std::string, bool, double) { ++progressReports; }, [] {});
    }

    /// What the application asks the scanner to scan.
    std::vector<std::string> requiringScan()
    {
        const auto failed = Audio::PluginScanning::read_failed_plugins(settings.getValue(Master::failedPluginsKey).toStdString());
        return Audio::PluginScanning::plugins_requiring_scan(master->all_plugins(), master->known_plugins(), failed,
                                                             master->crashed_plugins());
    }

    void scanAndWait(std::vector<std::string> paths)
    {
        master->scan(std::move(paths));
        ASSERT_TRUE(vyr::test::run_main_loop_until([this] { return !master->scanning.load(); }, std::chrono::seconds(120)));
        vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    }

    std::vector<std::string> storedFailed()
    {
        return Audio::PluginScanning::read_failed_plugins(settings.getValue(Master::failedPluginsKey).toStdString());
    }

    juce::File crashedFile;
    juce::PropertiesFile settings;
    juce::FileSearchPath searchPath;
    juce::KnownPluginList known;
    juce::AudioPluginFormatManager formats;
    int progressReports = 0;
    std::unique_ptr<Master> master;
};

std::vector<juce::PluginDescription> typesOfFormat(const juce::KnownPluginList& list, const juce::String& format)
{
    std::vector<juce::PluginDescription> result;
    for (const auto& d : list.getTypes())
        if (d.pluginFormatName == format)
            result.push_back(d);
    return result;
}

} // namespace

TEST(RealPluginScan, FindsThePluginsOfEveryFormatAndSkipsThemNextTime)
{
    const auto state = vyr::test::fresh_folder("real-scan");
    const auto folder = pluginFolder(state, false);
    Scanner scanner(state);

    const auto all = scanner.master->all_plugins();
    // VST2 finds its own shared objects, not the ones inside VST3 and LV2 bundles.
    for (const auto& candidate : all)
        EXPECT_EQ(candidate.find(".vst3/"), std::string::npos) << candidate;
    scanner.scanAndWait(all);

    const auto known = scanner.master->known_plugins();
    EXPECT_THAT(known, Contains((folder / "Kars-vst.so").string()));
    EXPECT_THAT(known, Contains((folder / "ZamComp-vst.so").string()));
    EXPECT_THAT(known, Contains((folder / "vst3" / "ZamComp.vst3").string()));
    EXPECT_THAT(known, Contains((folder / "vst3" / "ZamEQ2.vst3").string()));
    EXPECT_THAT(known, Contains(pianoUri));
    EXPECT_EQ(scanner.progressReports, static_cast<int>(all.size()));

    // LV2 plug-ins are named by their URI everywhere: in the known list, and so
    // in what is found and what failed.
    const auto lv2 = typesOfFormat(scanner.known, "LV2");
    EXPECT_GT(lv2.size(), 50u);
    for (const auto& d : lv2)
        EXPECT_TRUE(d.fileOrIdentifier.startsWith("http") || d.fileOrIdentifier.startsWith("urn:")) << d.fileOrIdentifier;
    // Their UTF-8 names arrive whole, not byte by byte ("Î¼-Law Compressor").
    const auto uLaw = juce::String::fromUTF8("\u03bc-Law Compressor");
    EXPECT_TRUE(std::any_of(lv2.begin(), lv2.end(), [&](const auto& d) { return d.name == uLaw; }));
    for (const auto& d : lv2)
        EXPECT_FALSE(d.name.containsChar(0xce)) << d.name;
    EXPECT_EQ(typesOfFormat(scanner.known, "VST").size(), 2u);
    EXPECT_EQ(typesOfFormat(scanner.known, "VST3").size(), 2u);
    EXPECT_THAT(scanner.storedFailed(), testing::ElementsAre((folder / "NotAPlugin-vst.so").string()));

    // The stored list is the whole known list.
    juce::KnownPluginList stored;
    Audio::read_known_plugins(stored, *scanner.settings.getXmlValue(Master::pluginListKey));
    EXPECT_EQ(stored.getNumTypes(), scanner.known.getNumTypes());

    // The next start: nothing known or failed is asked for again.
    Scanner next(state);
    EXPECT_EQ(next.known.getNumTypes(), scanner.known.getNumTypes());
    EXPECT_THAT(next.requiringScan(), testing::IsEmpty());
}

TEST(RealPluginScan, APluginThatCrashesTheScanIsRecordedAndSkippedNextTime)
{
    // The crashing scan runs in a child process that re-runs this test up to
    // the statement below; it finds the folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* shared = std::getenv("VYR_CRASH_SCAN_STATE");
    const fs::path state = shared != nullptr ? fs::path(shared) : vyr::test::fresh_folder("crash-scan");
    if (shared == nullptr)
    {
        pluginFolder(state, true);
        ::setenv("VYR_CRASH_SCAN_STATE", state.c_str(), 1);
    }
    const auto crasher = (state / "plugins" / "Crasher-vst.so").string();

    EXPECT_DEATH(
        {
            Scanner scanner(state);
            scanner.scanAndWait(scanner.master->all_plugins());
        },
        "");
    ::unsetenv("VYR_CRASH_SCAN_STATE");

    // The load that took the process down is still listed, and what was found
    // before it (LV2 is scanned first) was stored.
    Scanner next(state);
    EXPECT_THAT(Audio::PluginScanning::read_crashed_plugins(next.crashedFile), testing::ElementsAre(crasher));
    EXPECT_GT(typesOfFormat(next.known, "LV2").size(), 50u);

    const auto requiring = next.requiringScan();
    EXPECT_THAT(next.master->crashed_plugins(), Contains(crasher));
    EXPECT_THAT(requiring, Not(Contains(crasher)));
    EXPECT_THAT(requiring, Not(Contains(pianoUri)));
    next.scanAndWait(requiring);

    EXPECT_THAT(next.master->known_plugins(), Contains((state / "plugins" / "Kars-vst.so").string()));
    EXPECT_THAT(next.master->known_plugins(), Contains((state / "plugins" / "vst3" / "ZamComp.vst3").string()));
    EXPECT_THAT(next.storedFailed(), Contains(crasher));
    EXPECT_TRUE(next.known.getBlacklistedFiles().contains(crasher));
}
