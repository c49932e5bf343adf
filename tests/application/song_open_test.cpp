// Opening a song package: which file is read (the project, a recovered
// project, an autosave the user wants back) and what the package holds after.
#include "tests/application/song_files.h"

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

class SongOpen : public song_files
{
protected:
    SongOpen()
    {
        fill_song();
        folder = package("Tune");
        song->saveAs("Tune", folder);
        project = folder / "Tune project.vyr";
        app().pimpl().ask = [this](const std::string& title, const std::string& message,
                                   const std::vector<std::string>& buttons) {
            asked.push_back(title + "|" + message);
            EXPECT_EQ(buttons, (std::vector<std::string> { "Yes", "No" }));
            return answer;
        };
    }

    /// An autosave holding the song with its first track renamed, `age` seconds newer than the project.
    void autosaveNewer(int age)
    {
        song->tracks[0].setName("Renamed");
        ASSERT_TRUE(song->autosave());
        set_modified(project, 0);
        set_modified(folder / "autosave.xml", age);
        song.reset();
    }

    std::string firstTrackName() const { return song->tracks[0].name(); }

    fs::path folder, project;
    int answer = 1000;
    std::vector<std::string> asked;
};

TEST_F(SongOpen, ANewerAutosaveIsOfferedAndYesOpensIt)
{
    autosaveNewer(5);
    const auto autosaved = text_of(folder / "autosave.xml");
    song = open(folder);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Restore Auto-Saved File|The project you are opening has an autosave available more recent "
                        "than your last saved project. Would you like to open it?");
    EXPECT_EQ(firstTrackName(), "Renamed");
    EXPECT_EQ(text_of(project), autosaved);
    EXPECT_TRUE(fs::exists(folder / "autosave.xml"));
}

TEST_F(SongOpen, NoOpensTheProjectAndRollsTheAutosaveIntoTheBackups)
{
    answer = 1001;
    autosaveNewer(5);
    const auto autosaved = text_of(folder / "autosave.xml");
    song = open(folder);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(firstTrackName(), "Vocals");
    EXPECT_FALSE(fs::exists(folder / "autosave.xml"));
    EXPECT_EQ(text_of(folder / "autosave.xml.1"), autosaved);
}

TEST_F(SongOpen, AnAutosaveNoNewerThanTheProjectIsNotOffered)
{
    for (const int age : { 0, -5 })
    {
        autosaveNewer(age);
        song = open(folder);
        EXPECT_TRUE(asked.empty()) << age;
        EXPECT_EQ(firstTrackName(), "Vocals") << age;
        EXPECT_TRUE(fs::exists(folder / "autosave.xml")) << age;
    }
}

TEST_F(SongOpen, AnAutosaveThatCannotBeReadLeavesTheProjectAsItWas)
{
    autosaveNewer(5);
    write_text(folder / "autosave.xml", "<document");
    set_modified(folder / "autosave.xml", 5);
    const auto saved = text_of(project);
    EXPECT_THROW(open(folder), std::runtime_error);
    EXPECT_EQ(text_of(project), saved);
}

TEST_F(SongOpen, AMissingProjectIsRecoveredFromTheLegacyOrTheFormerProjectFile)
{
    const auto saved = text_of(project);
    song.reset();
    for (const char* former : { "project.xml", "Old name project.vyr" })
    {
        fs::rename(project, folder / former);
        song = open(folder);
        EXPECT_EQ(firstTrackName(), "Vocals") << former;
        EXPECT_EQ(text_of(project), saved) << former;
        EXPECT_TRUE(fs::exists(folder / former)) << "the file it came from stays";
        song.reset();
        fs::remove(project);
        fs::rename(folder / former, project);
    }
}

TEST_F(SongOpen, AnAutosaveStandsInForAMissingProjectWhenTheUserWantsIt)
{
    autosaveNewer(0);
    fs::remove(project);
    song = open(folder);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(firstTrackName(), "Renamed");
    EXPECT_TRUE(fs::exists(project));
    song.reset();

    fs::remove(project);
    answer = 1001;
    EXPECT_THROW(open(folder), std::runtime_error);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(fs::exists(folder / "autosave.xml.1")) << "declined, the autosave went into the backups";
}

TEST_F(SongOpen, APackageWithoutAProjectIsReportedAsCorrupted)
{
    song.reset();
    fs::remove(project);
    try
    {
        open(folder);
        ADD_FAILURE() << "opened";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "The project file is corrupted");
    }
    EXPECT_FALSE(fs::exists(project));
}

} // namespace
