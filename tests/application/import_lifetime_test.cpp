// A loop import running on workers while the root view replaces or closes its
// song: the import stops between two files and ends before the song goes, and
// the command goes on after it (no freeze, no file read for a song that is gone).
#include "application/app_root.h"
#include "application/application.h"
#include "application/arrangement_access.h"
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/context.h"
#include "base/dispatch.h"
#include "tests/arrangement/loops/loop_media.h"
#include "tests/model/media_tools.h"
#include "tests/support/environment.h"
#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;

/// The files of a folder that were opened since this was made: their names,
/// and how many times any was opened.
class opened_files
{
public:
    explicit opened_files(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0);
    }
    ~opened_files() { ::close(fd_); }

    std::size_t opens()
    {
        (void)names();
        return opens_;
    }

    const std::set<std::string>& names()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;)
        {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                return names_;
            for (ssize_t at = 0; at < n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0)
                {
                    names_.insert(event->name);
                    ++opens_;
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    std::size_t opens_ = 0;
    std::set<std::string> names_;
};

/// Aborts the test program when a step does not end in time: a frozen main
/// thread would otherwise hold the whole run until its time-out.
class watchdog
{
public:
    explicit watchdog(const char* what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
              const auto until = std::chrono::steady_clock::now() + limit;
              while (!done_.load())
              {
                  if (std::chrono::steady_clock::now() > until)
                  {
                      std::fprintf(stderr, "%s did not return: the main thread is frozen\n", what);
                      std::abort();
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~watchdog()
    {
        done_.store(true);
        thread_.join();
    }

private:
    std::atomic<bool> done_ { false };
    std::thread thread_;
};

constexpr int file_count = 24;

struct ImportLifetime : testing::Test
{
    ImportLifetime()
    {
        auto& app = Application::Application::get().pimpl();
        app.initialize();
        app.use_engine(std::make_unique<Audio::Context>(Audio::Context::NoDevice {}));
        // A changed song's question answers "No": the song goes unsaved.
        app.ask = [](const std::string&, const std::string&, const std::vector<std::string>&) {
            return kiv::first_alert_button + 1;
        };
        auto& s = stage();
        root = static_cast<Application::app_root*>(s.root(std::make_shared<Application::app_root>(s, nullptr)));
        kiv::detail::impl_of(s).content_resized({ 1280, 800 });
        root->new_song();
        // Long files, so that the import is nowhere near its end when the command comes.
        const auto first = vyr::test::one_shot(folder / "long 0.flac", 120);
        for (int i = 1; i < file_count; ++i)
            fs::create_hard_link(first, folder / ("long " + std::to_string(i) + ".flac"));
        for (int i = 0; i < file_count; ++i)
            files.push_back((folder / ("long " + std::to_string(i) + ".flac")).string());
    }
    ~ImportLifetime() override { Application::Application::destroy(); }

    static kiv::stage& stage() { return *Application::Application::get().stage(); }
    event_surface::surface_node& surface() const { return root->current_view()->surface(); }

    /// Starts the import and hands back its overlay, and what the import opens
    /// from now on (choosing the files opened each once before).
    std::weak_ptr<kiv::node> start_import(bool one_track)
    {
        auto* bar = surface().importLoops(files, one_track);
        EXPECT_NE(bar, nullptr);
        opened = std::make_unique<opened_files>(folder);
        return bar != nullptr ? bar->fade_root->weak_from_this() : std::weak_ptr<kiv::node> {};
    }

    /// The command came long before the import's end: it read a few files at
    /// most, and none once the command had gone on.
    void expect_the_import_stopped(bool main_loop)
    {
        EXPECT_LT(opened->names().size(), std::size_t(file_count / 2)) << "the import stops between files";
        const auto when_stopped = opened->opens();
        if (main_loop)
            vyr::test::run_main_loop_for(std::chrono::milliseconds(500));
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(opened->opens(), when_stopped) << "no file is opened once the command has gone on";
    }

    Application::app_root* root = nullptr;
    std::unique_ptr<opened_files> opened;
    fs::path folder = vyr::test::fresh_folder("long imports");
    std::vector<std::string> files;
};

TEST_F(ImportLifetime, ANewSongOrAnOpenedOneWaitsForTheImportToStop)
{
    const auto saved = vyr::test::fresh_folder("songs") / "Other.vyr";
    Application::document_of(*root->current_view()).saveAs("Other", saved);
    for (const bool one_track : { false, true })
        for (const bool open : { false, true })
        {
            const auto before = root->current_view();
            const auto overlay = start_import(one_track);
            {
                const watchdog limit(open ? "Open" : "New", std::chrono::seconds(60));
                if (open)
                    root->open_song(saved);
                else
                    root->new_song();
            }
            EXPECT_NE(root->current_view(), before) << "the command went on after the import";
            EXPECT_TRUE(overlay.expired()) << "the overlay went with its song";
            const auto lanes = surface().lanes().size();
            expect_the_import_stopped(true);
            EXPECT_EQ(surface().lanes().size(), lanes) << "nothing of the old import reaches the song";
            for (const auto* lane : surface().lanes())
                EXPECT_NE(lane->track.name().rfind("audio import", 0), 0u) << lane->track.name();
        }
}

TEST_F(ImportLifetime, AMidiFilesTracksNeverWaitForTheMainThread)
{
    // Eight tracks, each read on a worker of its own while the audio files decode.
    std::string tracks = "[";
    for (int j = 0; j < 8; ++j)
        tracks += std::string(j > 0 ? "," : "") + R"([["on",60,0,0],["off",60,480,0]])";
    files.insert(files.begin(), vyr::test::mido_file(folder / "groove.mid", tracks + "]").string());
    const auto before = root->current_view();
    const auto overlay = start_import(false);
    {
        const watchdog limit("New", std::chrono::seconds(60));
        root->new_song();
    }
    EXPECT_NE(root->current_view(), before);
    EXPECT_TRUE(overlay.expired());
    expect_the_import_stopped(true);
    for (const auto* lane : surface().lanes())
        EXPECT_NE(lane->track.name().rfind("groove", 0), 0u) << lane->track.name();
}

TEST_F(ImportLifetime, QuittingDuringAnImportStopsItBeforeTheSongGoes)
{
    for (const bool one_track : { false, true })
    {
        const auto overlay = start_import(one_track);
        {
            const watchdog limit("Quitting", std::chrono::seconds(60));
            Application::Application::destroy();
        }
        expect_the_import_stopped(false);
        EXPECT_EQ(ns::discard_main_queue(), 0u)
            << "what the import handed to the main thread went with the application, before its engine";
        if (!one_track)
        {
            // The next run of the application, in the same process.
            auto& app = Application::Application::get().pimpl();
            app.initialize();
            app.use_engine(std::make_unique<Audio::Context>(Audio::Context::NoDevice {}));
            root = static_cast<Application::app_root*>(
                stage().root(std::make_shared<Application::app_root>(stage(), nullptr)));
            root->new_song();
        }
    }
}

TEST_F(ImportLifetime, ThePreferencesScreenStopsTheImportAndKeepsWhatItImported)
{
    const auto song = root->current_view();
    const auto lanes = surface().lanes().size();
    const auto overlay = start_import(false);
    ASSERT_EQ(surface().lanes().size(), lanes + file_count) << "the tracks are made at once";
    {
        const watchdog limit("Preferences", std::chrono::seconds(60));
        root->content(std::make_shared<kiv::node>(stage(), root));
    }
    EXPECT_TRUE(overlay.expired());
    expect_the_import_stopped(true);
    // The tracks that got no loop go again (one by one, through the main
    // queue); each that did keeps its loop.
    const auto import_lanes = [&] {
        std::vector<std::size_t> loops;
        for (auto* lane : song->surface().lanes())
            if (lane->track.name().rfind("audio import", 0) == 0)
            {
                Score::RegionSequence::Locker locker(lane->track.regions);
                loops.push_back(locker.elements().size());
            }
        return loops;
    };
    EXPECT_TRUE(vyr::test::run_main_loop_until(
        [&] {
            const auto loops = import_lanes();
            return std::all_of(loops.begin(), loops.end(), [](std::size_t n) { return n == 1; });
        },
        std::chrono::seconds(60)))
        << "the empty tracks go";
    const auto imported = import_lanes().size();
    EXPECT_LE(imported, opened->names().size() + 1) << "a loop for each file read";
    EXPECT_LT(imported, std::size_t(file_count / 2));
}

} // namespace
