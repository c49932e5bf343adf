// The scan's bookkeeping, driven through formats whose candidates and loads the test controls.
#include "audio/known_plugins_xml.h"
#include "audio/plugin_scan_lists.h"
#include "audio/plugin_scanning.h"
#include "tests/support/environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

using Audio::PluginScanning::Master;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

/// A format whose candidates are fixed names; loading "empty..." finds nothing.
class ScriptedFormat final : public juce::AudioPluginFormat
{
public:
    ScriptedFormat(juce::String name, juce::StringArray candidates) : name_(std::move(name)), candidates_(std::move(candidates)) {}

    juce::String getName() const override { return name_; }
    void findAllTypesForFile(juce::OwnedArray<juce::PluginDescription>& results, const juce::String& file) override
    {
        {
            std::lock_guard lock(mutex);
            loads.push_back(file.toStdString());
        }
        if (onLoad)
            onLoad(file);
        if (file.startsWith("empty"))
            return;
        auto* d = results.add(new juce::PluginDescription());
        d->name = file;
        d->pluginFormatName = name_;
        d->fileOrIdentifier = file;
        d->uniqueId = file.hashCode();
    }
    bool fileMightContainThisPluginType(const juce::String&) override { return true; }
    juce::String getNameOfPluginFromIdentifier(const juce::String& file) override { return "name of " + file; }
    bool pluginNeedsRescanning(const juce::PluginDescription&) override { return false; }
    bool doesPluginStillExist(const juce::PluginDescription&) override { return true; }
    bool canScanForPlugins() const override { return true; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins(const juce::FileSearchPath&, bool, bool) override { return candidates_; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation(const juce::PluginDescription&) const override { return false; }
    void createPluginInstance(const juce::PluginDescription&, double, int, PluginCreationCallback callback) override
    {
        callback(nullptr, "scripted formats make nothing");
    }

    std::mutex mutex;
    std::vector<std::string> loads;
    std::function<void(const juce::String&)> onLoad;

private:
    juce::String name_;
    juce::StringArray candidates_;
};

struct Progress
{
    std::string name;
    double fraction;
};

struct ScriptedScan : testing::Test
{
    ScriptedScan()
        : folder(vyr::test::fresh_folder("scan")),
          crashedFile((folder / ".crashed_plugins").string()),
          settings(juce::File((folder / "test.settings").string()), settingsOptions())
    {
        formats.addFormat(first = new ScriptedFormat("LV2", { "a1", "a2", "a3", "a4" }));
        formats.addFormat(second = new ScriptedFormat("VST", { "b1", "empty-b2" }));
        master = std::make_unique<Master>(
            searchPath, Audio::PluginScanning::Catalogue { known, formats, crashedFile, settings },
            [this](int zero, std::string name, bool yes, double fraction) {
                EXPECT_EQ(zero, 0);
                EXPECT_TRUE(yes);
                progress.push_back({ std::move(name), fraction });
            },
            [this] { ++done; });
    }

    static juce::PropertiesFile::Options settingsOptions()
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        return options;
    }

    void scanAndWait(std::vector<std::string> paths)
    {
        master->scan(std::move(paths));
        ASSERT_TRUE(vyr::test::run_main_loop_until([this] { return !master->scanning.load(); }));
        vyr::test::run_main_loop_for(std::chrono::milliseconds(50)); // the last progress reports
    }

    std::vector<std::string> storedFailed() { return Audio::PluginScanning::read_failed_plugins(settings.getValue("failedPlugins").toStdString()); }

    boost::filesystem::path folder;
    juce::File crashedFile;
    juce::PropertiesFile settings;
    juce::KnownPluginList known;
    juce::AudioPluginFormatManager formats;
    ScriptedFormat* first;
    ScriptedFormat* second;
    juce::FileSearchPath searchPath;
    std::vector<Progress> progress;
    std::atomic<int> done { 0 };
    std::unique_ptr<Master> master;
};

} // namespace

TEST_F(ScriptedScan, WalksEachFormatFromItsLastCandidateAndReportsTheFractionDone)
{
    scanAndWait(master->all_plugins());

    EXPECT_THAT(first->loads, ElementsAre("a4", "a3", "a2", "a1"));
    EXPECT_THAT(second->loads, ElementsAre("empty-b2", "b1"));
    const std::vector<std::pair<std::string, double>> expected = {
        { "name of a4", 0.125 }, { "name of a3", 0.25 }, { "name of a2", 0.375 }, { "name of a1", 0.5 },
        { "name of empty-b2", 0.75 }, { "name of b1", 1.0 },
    };
    ASSERT_EQ(progress.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(progress[i].name, expected[i].first);
        EXPECT_DOUBLE_EQ(progress[i].fraction, expected[i].second) << progress[i].name;
    }
    EXPECT_EQ(done.load(), 1);
    EXPECT_THAT(master->known_plugins(), ElementsAre("a1", "a2", "a3", "a4", "b1"));
    EXPECT_THAT(storedFailed(), ElementsAre("empty-b2")); // its load found nothing
}

TEST_F(ScriptedScan, LoadsOnlyWhatItIsAskedForAndCountsTheRestAsFailed)
{
    scanAndWait({ "a3", "b1", "not a candidate" });

    EXPECT_THAT(first->loads, ElementsAre("a3"));
    EXPECT_THAT(second->loads, ElementsAre("b1"));
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_DOUBLE_EQ(progress[0].fraction, (1.0 - 2.0 / 4.0 + 0) / 2);
    EXPECT_DOUBLE_EQ(progress[1].fraction, 1.0);
    EXPECT_THAT(storedFailed(), ElementsAre("a1", "a2", "a4", "empty-b2"));

    // What the application asks for next time: nothing known or failed.
    const auto again = Audio::PluginScanning::plugins_requiring_scan(master->all_plugins(), master->known_plugins(),
                                                                     storedFailed(), master->crashed_plugins());
    EXPECT_THAT(again, IsEmpty());
}

TEST_F(ScriptedScan, AnEmptyRequestLoadsNothingYetRecordsEveryUnknownCandidate)
{
    scanAndWait({});
    EXPECT_THAT(first->loads, IsEmpty());
    EXPECT_THAT(second->loads, IsEmpty());
    EXPECT_THAT(progress, IsEmpty());
    EXPECT_EQ(done.load(), 1);
    EXPECT_THAT(storedFailed(), ElementsAre("a1", "a2", "a3", "a4", "b1", "empty-b2"));
}

TEST_F(ScriptedScan, EachLoadIsGuardedAndTheListIsStoredBeforeTheNextOne)
{
    // While a file loads, it is the last line of the crashed-plug-ins file, and
    // every file loaded before it is already in the stored list.
    std::vector<std::string> guards;
    std::vector<int> storedBefore;
    first->onLoad = [&](const juce::String&) {
        juce::StringArray lines;
        crashedFile.readLines(lines);
        guards.push_back(lines.isEmpty() ? "" : lines[lines.size() - 1].toStdString());
        juce::KnownPluginList stored;
        if (auto xml = settings.getXmlValue("pluginList"))
            Audio::read_known_plugins(stored, *xml);
        storedBefore.push_back(stored.getNumTypes());
    };
    scanAndWait({ "a1", "a2", "a3", "a4" });

    EXPECT_THAT(guards, ElementsAre("a4", "a3", "a2", "a1"));
    EXPECT_THAT(storedBefore, ElementsAre(0, 1, 2, 3));
    EXPECT_THAT(Audio::PluginScanning::read_crashed_plugins(crashedFile), IsEmpty());
}

TEST_F(ScriptedScan, AFileThatCrashedIsBlacklistedNotLoadedAndFailed)
{
    // The previous run died while loading a2.
    crashedFile.replaceWithText("a2\n");
    EXPECT_THAT(master->crashed_plugins(), ElementsAre("a2"));

    scanAndWait({ "a1", "a2", "a3" });

    EXPECT_THAT(first->loads, ElementsAre("a3", "a1")); // a2 is walked first, as the crashed go last, and skipped
    EXPECT_TRUE(known.getBlacklistedFiles().contains("a2"));
    EXPECT_THAT(storedFailed(), testing::Contains("a2"));
    EXPECT_THAT(master->crashed_plugins(), ElementsAre("a2"));
}

TEST_F(ScriptedScan, DestroyingTheScannerWhileItScansStopsAfterTheCurrentFile)
{
    std::atomic<bool> loading { false };
    std::atomic<bool> release { false };
    first->onLoad = [&](const juce::String&) {
        loading = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    master->scan(master->all_plugins());
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return loading.load(); }));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        release = true;
    });
    master.reset();
    releaser.join();
    EXPECT_THAT(first->loads, ElementsAre("a4"));
    EXPECT_THAT(second->loads, IsEmpty());
    EXPECT_EQ(done.load(), 1);
}

TEST(PluginScanLists, FailedPluginsArePrintedSortedAndStoredAsTheArchiveWritesThem)
{
    const auto folder = vyr::test::fresh_folder("failed");
    juce::PropertiesFile settings(juce::File((folder / "s.settings").string()), {});
    juce::KnownPluginList known;
    juce::AudioPluginFormatManager formats;
    juce::FileSearchPath path;
    Master master(path, { known, formats, juce::File(), settings }, {}, {});

    testing::internal::CaptureStdout();
    master.failed_plugins({ "b", "a", "b" });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FAILED: a\nFAILED: b\n");
    EXPECT_EQ(settings.getValue("failedPlugins"), "{\n    \"value0\": [\n        \"a\",\n        \"b\"\n    ]\n}");

    master.failed_plugins({});
    EXPECT_EQ(settings.getValue("failedPlugins"), "{\n    \"value0\": []\n}");
}

TEST(PluginScanLists, StoredFailedListsReadBackAsFarAsTheyAreStrings)
{
    struct Case
    {
        const char* json;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "{\n    \"value0\": [\n        \"/usr/lib/vst/a.so\",\n        \"http://x/p\"\n    ]\n}", { "/usr/lib/vst/a.so", "http://x/p" } },
        { "{\"value0\": []}", {} },
        { "{\"value0\": [\"a\", 3, \"b\"]}", { "a" } },
        { "{\"value0\": [\"a\", ", {} },
        { "", {} },
        { "[\"a\"]", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Audio::PluginScanning::read_failed_plugins(c.json), c.expected) << c.json;
}

TEST(PluginScanLists, TheCrashedFileKeepsItsPathsAsWrittenAndAddsTheBlacklist)
{
    const auto folder = vyr::test::fresh_folder("crashed");
    const juce::File crashed((folder / ".crashed_plugins").string());
    juce::PropertiesFile settings(juce::File((folder / "s.settings").string()), {});
    juce::KnownPluginList known;
    known.addToBlacklist("http://example.org/plugins/blacklisted");
    juce::AudioPluginFormatManager formats;
    juce::FileSearchPath path;
    Master master(path, { known, formats, crashed, settings }, {}, {});

    EXPECT_THAT(master.crashed_plugins(), ElementsAre("http://example.org/plugins/blacklisted"));
    crashed.replaceWithText("/home/me/My Plugins/Odd One.so\n\n   \n");
    EXPECT_THAT(master.crashed_plugins(), ElementsAre("/home/me/My Plugins/Odd One.so", "http://example.org/plugins/blacklisted"));
}

TEST(PluginScanLists, WhatNeedsAScanIsWhatIsNeitherKnownNorFailedNorCrashed)
{
    using Audio::PluginScanning::plugins_requiring_scan;
    EXPECT_THAT(plugins_requiring_scan({ "d", "a", "c", "b", "e", "a" }, { "b" }, { "c" }, { "e", "zzz" }), ElementsAre("a", "d"));
    EXPECT_THAT(plugins_requiring_scan({ "a" }, {}, {}, {}), ElementsAre("a"));
    EXPECT_THAT(plugins_requiring_scan({}, { "a" }, {}, {}), IsEmpty());
}
