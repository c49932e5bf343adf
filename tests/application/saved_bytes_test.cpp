// A song saved by an earlier build, opened and saved again, writes the same
// bytes: a faster writer must not change what a song holds on disk.
#include "tests/application/song_files.h"

#include <cstdlib>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

class SavedBytes : public song_files
{
};

const char* const fixtureName = "songs/Fixture.vyr";

TEST_F(SavedBytes, AFixtureSongOpenedAndSavedAgainKeepsEveryFileByteForByte)
{
    if (std::getenv("VYR_UPDATE_SONG_FIXTURE") != nullptr)
    {
        // Every kind of part a project file holds: audio takes with a
        // reference take, MIDI takes, a command track, built-in inserts with
        // their states, audio and MIDI cables.
        fill_song();
        fill_many_tracks(*song, engine.patchbay, 4, 2);
        const auto folder = fixture(fixtureName);
        fs::remove_all(folder);
        song->saveAs("Fixture", folder);
    }
    const auto original = fixture(fixtureName);
    ASSERT_TRUE(fs::is_regular_file(Application::song_package::project_file(original)));
    const auto copy = fresh_folder("saved-bytes") / "Fixture.vyr";
    copy_folder(original, copy);
    song.reset();

    auto opened = open(copy);
    opened->save();

    const auto before = files_below(original), after = files_below(copy);
    EXPECT_GT(before.size(), 10u); // the project and the media of its takes
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [name, content] : before)
    {
        const auto found = after.find(name);
        ASSERT_NE(found, after.end()) << name;
        EXPECT_TRUE(found->second == content) << name << " changed";
    }
}

} // namespace
