// The autosave: when the timer writes it (stopped transport, a minute
// apart, on a clock the test moves), and how closing a song rolls it into
// the numbered backups.
#include "tests/application/song_files.h"

#include "audio/transport.h"

namespace {

namespace fs = boost::filesystem;
using namespace std::chrono_literals;
using namespace vyr::test;
using Application::song_package::autosave_file;
using Application::song_package::backup_file;

class Autosave : public song_files
{
protected:
    Autosave()
    {
        song->autosave_timer().now = [this] { return now; };
        autosave = autosave_file(song->folder());
    }

    /// One firing of the timer at `at` after the clock's zero point; whether it autosaved.
    bool fireAt(std::chrono::seconds at)
    {
        now = Application::AutosaveTimer::clock::time_point(at);
        boost::system::error_code ignored;
        fs::remove(autosave, ignored);
        song->autosave_timer().fire();
        return fs::exists(autosave);
    }

    void transport(Audio::TransportState state) { song->transport->state = state; }

    Application::AutosaveTimer::clock::time_point now {};
    fs::path autosave;
};

TEST_F(Autosave, TheTimerWritesOnlyWhileStoppedAndAMinuteApart)
{
    EXPECT_TRUE(fireAt(1s)) << "the first firing autosaves at once";
    EXPECT_FALSE(fireAt(11s));
    EXPECT_FALSE(fireAt(60s));
    EXPECT_TRUE(fireAt(61s));

    transport(Audio::TransportState::Playing);
    EXPECT_FALSE(fireAt(200s));
    transport(Audio::TransportState::Recording);
    EXPECT_FALSE(fireAt(3600s));
    transport(Audio::TransportState::Stopped);
    EXPECT_TRUE(fireAt(3610s)) << "the first firing after the stop";
}

TEST_F(Autosave, AnAutosaveOfAnyOriginRestartsTheMinute)
{
    now = Application::AutosaveTimer::clock::time_point(100s);
    ASSERT_TRUE(song->autosave());
    EXPECT_FALSE(fireAt(159s));
    EXPECT_TRUE(fireAt(160s));
}

TEST(AutosaveTimer, LooksOnTheMainLoopUntilStopped)
{
    int looks = 0;
    bool stopped = true;
    Application::AutosaveTimer timer([&] { return stopped; }, [&] { ++looks; }, 5ms);
    timer.start();
    EXPECT_TRUE(run_main_loop_until([&] { return looks > 0; }, 5s)) << "the first look autosaves";
    timer.stop();
    const int before = looks;
    run_main_loop_for(30ms);
    EXPECT_EQ(looks, before);
}

TEST_F(Autosave, TheAutosaveHoldsTheSongAndLeavesTheRestAlone)
{
    fill_song();
    const auto folder = package("Draft");
    song->saveAs("Draft", folder);
    const auto project = text_of(folder / "Draft project.vyr");
    write_text(backup_file(folder, 1), "backup");
    song->tracks[0].setName("Lead");
    ASSERT_TRUE(song->autosave());
    const auto written = text_of(folder / "autosave.xml");
    EXPECT_NE(written.find("Lead"), std::string::npos);
    EXPECT_EQ(text_of(folder / "Draft project.vyr"), project);
    EXPECT_EQ(text_of(backup_file(folder, 1)), "backup");
}

TEST_F(Autosave, ClosingRollsTheAutosaveIntoTheBackups)
{
    // Before and after: the content of autosave.xml (index 0) and of backups 1 to 10; "" for none.
    using Files = std::array<std::string, 11>;
    struct Case
    {
        const char* what;
        Files before, after;
    };
    const Case cases[] {
        { "a full chain drops the oldest",
          { "a", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" },
          { "", "a", "1", "2", "3", "4", "5", "6", "7", "8", "9" } },
        { "a missing backup leaves the next one as it was",
          { "a", "", "", "3", "", "", "", "", "", "", "" },
          { "", "a", "", "3", "3", "", "", "", "", "", "" } },
        { "an autosave equal to backup 1 pushes no backup out",
          { "1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" },
          { "", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" } },
        { "without an autosave backup 1 stays",
          { "", "1", "2", "", "", "", "", "", "", "", "" },
          { "", "1", "1", "2", "", "", "", "", "", "", "" } },
    };
    for (const auto& c : cases)
    {
        const auto folder = fresh_folder("rotation");
        song->set_folder(folder);
        for (int n = 0; n <= 10; ++n)
            if (!c.before[std::size_t(n)].empty())
                write_text(n == 0 ? autosave_file(folder) : backup_file(folder, n), c.before[std::size_t(n)]);
        EXPECT_TRUE(song->roll_back_autosave()) << c.what;
        Files after;
        for (int n = 0; n <= 10; ++n)
        {
            const auto file = n == 0 ? autosave_file(folder) : backup_file(folder, n);
            after[std::size_t(n)] = fs::exists(file) ? text_of(file) : "";
        }
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST_F(Autosave, ABackupThatCannotBeReadKeepsItsPlaceAndTheOthersRotateAroundIt)
{
    const auto folder = fresh_folder("rotation");
    song->set_folder(folder);
    write_text(autosave_file(folder), "a");
    for (const int n : { 1, 2, 3, 5 })
        write_text(backup_file(folder, n), std::to_string(n));
    fs::permissions(backup_file(folder, 2), fs::perms(0));
    write_text(backup_file(folder, 4) / "in the way", "x"); // backup 4 is a folder
    fs::permissions(folder, fs::all_all);
    {
        unprivileged asUser(folder);
        EXPECT_TRUE(song->roll_back_autosave());
    }
    fs::permissions(backup_file(folder, 2), fs::owner_read);
    EXPECT_EQ(text_of(backup_file(folder, 1)), "a");
    EXPECT_EQ(text_of(backup_file(folder, 2)), "2") << "left as it was";
    EXPECT_EQ(text_of(backup_file(folder, 3)), "1");
    EXPECT_TRUE(fs::is_directory(backup_file(folder, 4)));
    EXPECT_EQ(text_of(backup_file(folder, 5)), "3");
    EXPECT_EQ(text_of(backup_file(folder, 6)), "5");
    EXPECT_FALSE(fs::exists(autosave_file(folder)));
}

TEST_F(Autosave, AFailedRotationKeepsTheAutosave)
{
    const auto folder = fresh_folder("rotation");
    song->set_folder(folder);
    write_text(autosave_file(folder), "a");
    write_text(backup_file(folder, 1), "1");
    fs::permissions(folder, fs::perms(0555));
    {
        unprivileged asUser(folder);
        EXPECT_FALSE(song->roll_back_autosave());
    }
    fs::permissions(folder, fs::owner_all);
    EXPECT_EQ(text_of(autosave_file(folder)), "a");
    EXPECT_EQ(text_of(backup_file(folder, 1)), "1");
}

} // namespace
