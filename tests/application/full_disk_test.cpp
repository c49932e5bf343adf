// Saving onto a disk that fills up: every write of a song (the project file
// at save and Save As, the autosave, the media) either lands whole or fails
// with the file named, before anything is renamed or deleted. The faults are
// played through the writer's system calls at chosen offsets, and met on a
// real small disk where the machine lets a test mount one.
#include "tests/application/song_files.h"

#include "tests/application/faulty_disk.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fcntl.h>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;
namespace song_package = Application::song_package;

enum class Write
{
    save,
    autosave,
    saveAs
};

const char* nameOf(Fault fault)
{
    constexpr const char* names[] { "no room", "cut short", "lost", "sync fails", "close fails" };
    return names[int(fault)];
}

const char* nameOf(Write write)
{
    return write == Write::save ? "save" : write == Write::autosave ? "autosave" : "Save As";
}

class FullDisk : public song_files
{
protected:
    FullDisk()
    {
        fill_song();
        // Tracks enough for a project file of over 12 KB, as a song of some size has.
        for (int i = 0; i < 12; ++i)
            song->create_track(Audio::Track::midi).setName("Extra " + std::to_string(i));
    }

    /// Changes the song so that the write has something new to put down:
    /// a renamed track, and with `newMedia` a new audio and a new MIDI take.
    void change(bool newMedia)
    {
        song->tracks[0].setName("Vocals " + std::to_string(++changes_));
        if (!newMedia)
            return;
        // No region list stays locked while takes are made or let go: both
        // take the id registry, which saving holds while it takes the lists.
        std::dynamic_pointer_cast<Score::Loop>(song->tracks[0].regions.snapshot()[0])
            ->performance(audio_take(6000 + changes_));
        std::dynamic_pointer_cast<Score::Loop>(song->tracks[2].regions.snapshot()[0])->performance(midi_take());
    }

    /// Runs the write; what it reported when it failed, empty when it succeeded.
    std::string attempt(Write write, const fs::path& elsewhere)
    {
        try
        {
            switch (write)
            {
            case Write::save: song->save(); return {};
            case Write::autosave: return song->autosave() ? std::string() : song->autosave_error();
            case Write::saveAs: song->saveAs("Elsewhere", elsewhere); return {};
            }
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return {};
    }

    /// Checks that the failed write lost nothing: every file of the package
    /// as it was (new media files of a take may stay), nothing half-written
    /// beside it, no package under the Save As name; and that the song
    /// saves once there is room again.
    void expectNothingLost(const fs::path& folder, const std::map<std::string, std::string>& before,
                           const fs::path& elsewhere)
    {
        const auto after = files_below(folder);
        for (const auto& [name, bytes] : before)
        {
            const auto found = after.find(name);
            ASSERT_NE(found, after.end()) << name << " went";
            EXPECT_TRUE(found->second == bytes) << name << " changed";
        }
        for (const auto& [name, bytes] : after)
        {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            if (before.count(name) == 0)
                EXPECT_TRUE(name.rfind("audio/", 0) == 0 || name.rfind("midi/", 0) == 0) << name << " appeared";
        }
        EXPECT_FALSE(song_package::entry_exists(elsewhere));
        for (const auto& entry : fs::directory_iterator(elsewhere.parent_path()))
            EXPECT_FALSE(song_package::is_package_build(entry.path().filename().string())) << entry.path();
    }

    int changes_ = 0;
};

TEST_F(FullDisk, AWriteThatCannotLandWholeFailsNamingItsFileAndLosesNothing)
{
    const auto folder = package("Full");
    song->saveAs("Full", folder);
    ASSERT_GT(fs::file_size(song_package::project_file(folder)), 12000u);
    struct Case
    {
        Fault fault;
        std::int64_t offset;
        const char* file; // a part of the names of the files hit
        bool newMedia;
    };
    const std::vector<Case> cases {
        { Fault::noRoom, 0, " project.vyr", false },     { Fault::noRoom, 4096, " project.vyr", false },
        { Fault::cutShort, 8192, " project.vyr", false }, { Fault::lost, 4096, " project.vyr", false },
        { Fault::lost, 8192, "autosave.xml", false },     { Fault::syncFails, 0, " project.vyr", false },
        { Fault::closeFails, 0, " project.vyr", false },  { Fault::closeFails, 0, "autosave.xml", false },
        { Fault::noRoom, 4096, ".wav", true },            { Fault::lost, 8192, ".wav", true },
        { Fault::cutShort, 44, ".wav", true },            { Fault::lost, 16, ".thumb", true },
        { Fault::closeFails, 0, ".thumb", true },         { Fault::lost, 10, ".mid", true },
        { Fault::syncFails, 0, ".mid", true },
    };
    for (const auto write : { Write::save, Write::autosave, Write::saveAs })
        for (const auto& c : cases)
        {
            const bool projectFile = std::string(c.file) == " project.vyr" || std::string(c.file) == "autosave.xml";
            // The project file of a save or Save As, the autosave's own file of an autosave.
            if (projectFile && (write == Write::autosave) != (std::string(c.file) == "autosave.xml"))
                continue;
            SCOPED_TRACE(std::string(nameOf(write)) + ", " + c.file + " at " + std::to_string(c.offset) + ": "
                         + nameOf(c.fault));
            song->save();
            song->autosave();
            change(c.newMedia);
            const auto before = files_below(folder);
            const auto elsewhere = package("Elsewhere");
            const auto disk = std::make_shared<FaultyDisk>(c.fault, c.offset, c.file);
            std::string failure;
            {
                installed_calls faulty(disk);
                failure = attempt(write, elsewhere);
            }
            EXPECT_GT(disk->met, 0);
            EXPECT_NE(failure.find("Unable to write"), std::string::npos) << failure;
            EXPECT_NE(failure.find(std::string(c.file)), std::string::npos) << failure;
            expectNothingLost(folder, before, elsewhere);
            EXPECT_EQ(song->folder(), folder);
            ASSERT_EQ(attempt(write, elsewhere), "") << "with room again";
            if (write == Write::saveAs)
            {
                song->saveAs("Full", folder);
                song->save();
            }
        }
    song->save();
    const auto name = std::string(song->tracks[0].name());
    song.reset();
    song = open(folder);
    EXPECT_TRUE(song->media_problems().empty());
    EXPECT_EQ(song->tracks[0].name(), name);
}

// A real small disk: a tmpfs mounted in a user and mount namespace of a
// child test program, filled until 4 KB or 8 KB are left.
constexpr const char* onSmallDisk = "VYR_FULL_DISK_SMALL";

/// Fills the disk of `folder` until `left` bytes are free; the filler file.
fs::path fillUntil(const fs::path& folder, std::uint64_t left)
{
    const auto filler = folder / "filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    std::vector<char> block(65536, 'x');
    std::int64_t size = 0;
    for (;;)
    {
        const auto wrote = ::write(fd, block.data(), block.size());
        if (wrote <= 0)
            break;
        size += wrote;
    }
    EXPECT_EQ(::ftruncate(fd, size - std::int64_t(left)), 0);
    ::close(fd);
    struct statvfs disk {};
    EXPECT_EQ(::statvfs(folder.c_str(), &disk), 0);
    EXPECT_EQ(std::uint64_t(disk.f_bavail) * disk.f_frsize, left);
    return filler;
}

TEST_F(FullDisk, OnARealDiskWithOnly4Or8KBFreeEveryWriteFailsAndNothingIsLost)
{
    if (std::getenv(onSmallDisk) == nullptr)
    {
        if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no user and mount namespace can be made here";
        char self[PATH_MAX + 1] {};
        ASSERT_GT(::readlink("/proc/self/exe", self, PATH_MAX), 0);
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        const auto command = std::string(onSmallDisk) + "=1 unshare -rm '" + self + "' --gtest_filter="
                             + test->test_suite_name() + "." + test->name();
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the test on the small disk failed (its output is above)";
        return;
    }
    const auto disk = fresh_folder("small-disk");
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m"), 0) << std::strerror(errno);
    struct Unmount
    {
        fs::path disk;
        ~Unmount() { ::umount2(disk.c_str(), MNT_DETACH); }
    } const unmount { disk };
    const auto folder = disk / "Small.vyr";
    song->saveAs("Small", folder);
    ASSERT_GT(fs::file_size(song_package::project_file(folder)), 12000u);
    for (const std::uint64_t left : { 4096u, 8192u })
        for (const auto write : { Write::save, Write::autosave, Write::saveAs })
            for (const bool newMedia : { false, true })
            {
                SCOPED_TRACE(std::string(nameOf(write)) + (newMedia ? " of new takes" : "") + " with "
                             + std::to_string(left) + " bytes free");
                song->save();
                song->autosave();
                change(newMedia);
                const auto before = files_below(folder);
                const auto elsewhere = disk / "Elsewhere.vyr";
                const auto filler = fillUntil(disk, left);
                const auto failure = attempt(write, elsewhere);
                EXPECT_NE(failure.find("Unable to write"), std::string::npos) << failure;
                EXPECT_TRUE(failure.find("No space left on device") != std::string::npos
                            || failure.find("the disk may be full") != std::string::npos)
                    << failure;
                fs::remove(filler);
                expectNothingLost(folder, before, elsewhere);
                ASSERT_EQ(attempt(write, elsewhere), "") << "with room again";
                if (write == Write::saveAs)
                {
                    fs::remove_all(elsewhere);
                    song->saveAs("Small", folder);
                }
            }
    song->save();
    song.reset();
    song = open(folder);
    EXPECT_TRUE(song->media_problems().empty());
}

} // namespace
