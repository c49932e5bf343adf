// Killing the program while it writes a song: a child process saves,
// autosaves, rotates the backups and saves as, over and over, each time with
// a new take; the parent kills it at a random moment. Every package must
// then open whole, holding one of the versions written, and no package may
// stand half-written under its name.
#include "tests/application/song_files.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <random>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

constexpr const char* packageVariable = "VYR_KILL_TEST_PACKAGE";
constexpr const char* readyVariable = "VYR_KILL_TEST_READY_FD";

/// The first loop of a track.
std::shared_ptr<Score::Loop> firstLoop(Audio::Track& track)
{
    Score::RegionSequence::Locker locker(track.regions);
    return locker.empty() ? nullptr : std::dynamic_pointer_cast<Score::Loop>(locker[0]);
}

fs::path otherPackage(const fs::path& package)
{
    return package.parent_path() / "Other.vyr";
}

class SaveKill : public song_files
{
protected:
    /// The child's work: writes the song in `package` until it is killed.
    [[noreturn]] void writeUntilKilled(const fs::path& package, int ready)
    {
        song = open(package);
        (void)::write(ready, "r", 1);
        auto home = package;
        for (int round = 0;; ++round)
        {
            // Whole beats mark the versions: every one written is a valid outcome.
            song->endBeats = 64.0 + round;
            firstLoop(song->tracks[0])->performance(audio_take(20000 + 97 * (round % 50)));
            switch (round % 4)
            {
            case 0: song->save(); break;
            case 1: song->autosave(); break;
            case 2: song->roll_back_autosave(); break;
            default:
                home = home == package ? otherPackage(package) : package;
                song->saveAs(home.stem().string(), home);
            }
            (void)::write(ready, "w", 1); // one more write finished
        }
    }

    /// Opens a package after a kill: it must be whole, with readable takes.
    void expectWhole(const fs::path& folder, bool restore)
    {
        answer = restore ? 1000 : 1001;
        try
        {
            song = open(folder);
        }
        catch (const std::exception& error)
        {
            FAIL() << folder.string() << " does not open: " << error.what();
        }
        EXPECT_TRUE(song->media_problems().empty()) << song->media_problems().front();
        const double end = song->endBeats.load();
        EXPECT_GE(end, 64.0);
        EXPECT_EQ(end, std::floor(end));
        ASSERT_EQ(song->tracks.size(), 3u);
        const auto take = std::dynamic_pointer_cast<Audio::Clip>(firstLoop(song->tracks[0])->current_take());
        ASSERT_NE(take, nullptr);
        EXPECT_GE(take->frames(), 6000);
        for (const auto& [name, bytes] : files_below(folder))
            EXPECT_FALSE(Application::song_package::is_write_temporary(fs::path(name).filename().string())) << name;
        song.reset();
    }

    int answer = 1001;
};

TEST_F(SaveKill, Child)
{
    const char* package = std::getenv(packageVariable);
    const char* ready = std::getenv(readyVariable);
    if (package == nullptr || ready == nullptr)
        GTEST_SKIP() << "run by SaveKill.AKilledWriteLeavesEveryPackageWhole";
    writeUntilKilled(package, std::atoi(ready));
}

TEST_F(SaveKill, AKilledWriteLeavesEveryPackageWhole)
{
    fill_song();
    const auto folder = package("Killed");
    song->saveAs("Killed", folder);
    song.reset();
    app().pimpl().ask = [this](const std::string&, const std::string&, const std::vector<std::string>&) {
        return answer;
    };
    long finished = 0;
    int killsLeavingBuilds = 0;
    const char* roundsText = std::getenv("VYR_KILL_ROUNDS");
    const int rounds = roundsText != nullptr ? std::max(1, std::atoi(roundsText)) : 20;
    std::mt19937 random(std::random_device {}());
    std::uniform_int_distribution<int> delayMicroseconds(0, 400000);
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        // Spawned rather than forked: the test's threads are not copied, and
        // the sanitizers' run-times start afresh in the writer.
        std::vector<std::string> variables { std::string(packageVariable) + "=" + folder.string(),
                                             std::string(readyVariable) + "=" + std::to_string(pipe[1]) };
        std::vector<char*> environment;
        for (auto& variable : variables)
            environment.push_back(variable.data());
        for (char** at = environ; *at != nullptr; ++at)
            environment.push_back(*at);
        environment.push_back(nullptr);
        std::string self = fs::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=SaveKill.Child";
        char* arguments[] = { self.data(), filter.data(), nullptr };
        pid_t child = 0;
        ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
        ::close(pipe[1]);
        char byte = 0;
        ssize_t got = 0;
        do
            got = ::read(pipe[0], &byte, 1);
        while (got < 0 && errno == EINTR);
        if (got == 1)
            ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // What the writer reported before it was killed: the writes it finished.
        char reports[4096];
        for (ssize_t n = 0; (n = ::read(pipe[0], reports, sizeof reports)) > 0 || (n < 0 && errno == EINTR);)
            finished += std::max<ssize_t>(n, 0);
        ::close(pipe[0]);
        ASSERT_EQ(got, 1) << "the writer did not start";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

        // A Save As cut short leaves its build folder; opening a song beside it removes it.
        const auto builds = [&] {
            int found = 0;
            for (const auto& entry : fs::directory_iterator(folder.parent_path()))
                found += Application::song_package::is_package_build(entry.path().filename().string()) ? 1 : 0;
            return found;
        };
        killsLeavingBuilds += builds() > 0 ? 1 : 0;
        for (const auto& home : { folder, otherPackage(folder) })
            if (fs::exists(home))
                expectWhole(home, round % 2 == 0);
        EXPECT_EQ(builds(), 0) << "left after opening";
    }
    std::cout << rounds << " kills after " << finished << " finished writes; " << killsLeavingBuilds
              << " left a Save As build folder, removed by the next open\n";
    EXPECT_GT(finished, 0) << "no kill fell after a write";
}

} // namespace
