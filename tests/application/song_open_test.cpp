// Opening a song package: which file is read (the project, a recovered
// project, an autosave the user wants back) and what the package holds after.
#include "tests/application/song_files.h"

#include <functional>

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
            EXPECT_EQ(buttons, (title == Application::autosaveNoticeTitle ? std::vector<std::string> { "OK" }
                                                                          : std::vector<std::string> { "Yes", "No" }));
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

TEST_F(SongOpen, AnAutosaveThatCannotBeReadGivesWayToTheProjectAndIsKept)
{
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> damage;
        std::string reason; // a part of the notice
    };
    const std::vector<Case> cases {
        { "no XML", [](const fs::path& file) { write_text(file, "<document"); }, "is no well-formed XML" },
        { "unreadable", [](const fs::path& file) { fs::permissions(file, fs::perms(0)); }, "Permission denied" },
        { "a folder",
          [](const fs::path& file) {
              fs::remove(file);
              write_text(file / "x", "x");
          },
          "it is not a file" },
        { "a named pipe",
          [](const fs::path& file) {
              fs::remove(file);
              make_pipe(file);
          },
          "it is not a file but a named pipe" },
    };
    for (const int choice : { 1000, 1001 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (choice == 1000 ? ", chosen" : ", declined"));
            answer = choice;
            asked.clear();
            autosaveNewer(5);
            write_text(folder / "autosave.xml.1", "backup");
            c.damage(folder / "autosave.xml");
            const auto saved = text_of(project);
            fs::permissions(folder, fs::all_all);
            {
                const pipe_watch watch(folder);
                unprivileged asUser(folder);
                song = open(folder);
                EXPECT_FALSE(watch.hung()) << "waited on a named pipe";
            }
            EXPECT_EQ(firstTrackName(), "Vocals");
            EXPECT_EQ(text_of(project), saved);
            // Declined, an autosave that goes into the backups as any other needs no word.
            const bool told = choice == 1000 || std::string(c.what) != "no XML";
            ASSERT_EQ(asked.size(), told ? 2u : 1u);
            if (told)
            {
                EXPECT_NE(asked[1].find(Application::autosaveNoticeTitle), std::string::npos);
                EXPECT_NE(asked[1].find(c.reason), std::string::npos) << asked[1];
            }
            // Out of the next autosave's way, and nothing of it or of the backups lost.
            EXPECT_FALSE(fs::exists(folder / "autosave.xml"));
            std::vector<std::string> kept;
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".kept")
                    kept.push_back(entry.path().filename().string());
            const auto keptAs = kept.empty() ? folder / "autosave.xml.1" : folder / kept.front();
            if (told)
                EXPECT_NE(asked[1].find(keptAs.filename().string()), std::string::npos) << asked[1];
            if (std::string(c.what) == "no XML")
                EXPECT_EQ(text_of(keptAs), "<document");
            else
                EXPECT_TRUE(fs::exists(keptAs));
            EXPECT_EQ(text_of(folder / (kept.empty() ? "autosave.xml.2" : "autosave.xml.1")), "backup");
            song.reset();
            fs::permissions(keptAs, fs::owner_all);
            fs::remove_all(keptAs);
            song = open(folder);
        }
}

TEST_F(SongOpen, AnUnreadableAutosaveInPlaceOfAMissingProjectSaysBoth)
{
    autosaveNewer(5);
    write_text(folder / "autosave.xml", "<document");
    fs::remove(project);
    try
    {
        open(folder);
        ADD_FAILURE() << "opened";
    }
    catch (const std::exception& error)
    {
        EXPECT_EQ(std::string(error.what()), "Unable to open " + folder.string()
                                                 + ": it holds no project file, and its autosave cannot be read "
                                                   "(\"autosave.xml\": it is no well-formed XML)");
    }
    EXPECT_EQ(text_of(folder / "autosave.xml"), "<document");
}

TEST_F(SongOpen, AMissingProjectIsRecoveredFromTheLegacyOrTheFormerProjectFile)
{
    const auto saved = text_of(project);
    song.reset();
    for (const char* former : { "project.xml", "Old name project.vyr" })
    {
        const bool legacy = std::string(former) == "project.xml";
        fs::rename(project, folder / former);
        song = open(folder);
        EXPECT_EQ(firstTrackName(), "Vocals") << former;
        EXPECT_EQ(text_of(project), saved) << former;
        // The earlier release's file is only ever read; a former project file
        // takes the new name, so that the package holds one project file.
        EXPECT_EQ(fs::exists(folder / former), legacy) << former;
        song.reset();
        if (legacy)
        {
            fs::remove(project);
            fs::rename(folder / former, project);
        }
    }
}

TEST_F(SongOpen, APackageRenamedTwiceOpensItsLatestSaveAndHoldsOneProjectFile)
{
    // Beside a project file of an earlier release, which the first open read from.
    write_text(folder / "project.xml", text_of(project));
    song.reset();
    auto at = folder;
    std::string lastSaved = "Vocals";
    for (const char* name : { "First", "Second", "Third" })
    {
        SCOPED_TRACE(name);
        const auto renamed = folder.parent_path() / (std::string(name) + ".vyr");
        fs::rename(at, renamed);
        at = renamed;
        song = open(at);
        EXPECT_EQ(firstTrackName(), lastSaved);
        lastSaved = std::string("Saved in ") + name;
        song->tracks[0].setName(lastSaved);
        song->save();
        song.reset();
        std::vector<std::string> projects;
        for (const auto& entry : fs::directory_iterator(at))
            if (entry.path().extension() == ".vyr")
                projects.push_back(entry.path().filename().string());
        EXPECT_EQ(projects, std::vector<std::string> { std::string(name) + " project.vyr" });
    }
    song = open(at);
    EXPECT_EQ(firstTrackName(), "Saved in Third") << "the latest save, not the earlier release's file";
    EXPECT_TRUE(fs::exists(at / "project.xml"));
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

TEST_F(SongOpen, ACopyOfTheOpenSongOpensBesideItAsASongOfItsOwn)
{
    // Opening replaces the open song only once the next one is read, so the
    // two live side by side with the same ids for a moment.
    const auto copy = folder.parent_path() / "Tune copy.vyr";
    copy_folder(folder, copy);
    auto other = open(copy);
    ASSERT_EQ(other->tracks.size(), 3u);
    EXPECT_TRUE(other->media_problems().empty()) << other->media_problems().front();
    EXPECT_EQ(other->tracks[0].parent(), &other->tracks);
    EXPECT_EQ(other->tracks[0].channel()->audioOutputs.at(0)->cables.size(), 1u);
    EXPECT_EQ(Application::Object::forId(other->id()), song.get()) << "the open song keeps its ids while it lives";

    song.reset();
    EXPECT_EQ(Application::Object::forId(other->id()), other.get());
    EXPECT_EQ(Application::Object::forId(other->tracks[2].id()), &other->tracks[2]);
    other->tracks[2].setName("Bass");
    other->save();

    // And the other way: the original opens while its copy is the open song.
    song = open(folder);
    ASSERT_EQ(song->tracks.size(), 3u);
    EXPECT_TRUE(song->media_problems().empty()) << song->media_problems().front();
    EXPECT_EQ(song->tracks[2].name(), "Arp");
    EXPECT_EQ(song->tracks[0].channel()->audioOutputs.at(0)->cables.size(), 1u);
    other.reset();
    EXPECT_EQ(Application::Object::forId(song->tracks[2].id()), &song->tracks[2]);
    song->save();
    song.reset();

    song = open(copy);
    EXPECT_EQ(song->tracks[2].name(), "Bass");
    song.reset();
    song = open(folder);
    EXPECT_EQ(song->tracks[2].name(), "Arp");
}

/// What opening the package says when it fails; empty when it opens.
std::string openingError(const std::function<void()>& opening)
{
    try
    {
        opening();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return {};
}

TEST_F(SongOpen, AFolderThatHoldsNoSongSaysWhy)
{
    song.reset();
    const auto opening = [this](const fs::path& at) { return openingError([&] { open(at); }); };
    const auto empty = package("Empty");
    fs::create_directories(empty);
    EXPECT_EQ(opening(empty), "Unable to open " + empty.string() + ": the folder is empty");

    fs::remove(project);
    EXPECT_EQ(opening(folder), "Unable to open " + folder.string()
                                   + ": it holds media but no project file; the song was not saved completely");
    EXPECT_FALSE(fs::exists(project));

    write_text(folder / "One project.vyr", "");
    write_text(folder / "Two project.vyr", "");
    EXPECT_EQ(opening(folder), "Unable to open " + folder.string()
                                   + ": it holds more than one project file (\"One project.vyr\", \"Two project.vyr\") "
                                     "and which one is the song cannot be told");

    const auto other = package("Other");
    write_text(other / "notes.txt", "mine");
    EXPECT_EQ(opening(other), "Unable to open " + other.string() + ": it holds no project file");

    fs::permissions(other, fs::perms(0));
    {
        unprivileged asUser(other.parent_path());
        EXPECT_EQ(opening(other), "Unable to read " + other.string() + ": Permission denied");
    }
    fs::permissions(other, fs::owner_all);
}

TEST_F(SongOpen, AProjectThatCannotBeReadSaysWhyInTheSystemsWords)
{
    song.reset();
    fs::permissions(project, fs::perms(0));
    {
        unprivileged asUser(folder.parent_path());
        EXPECT_EQ(openingError([&] { open(folder); }), "Unable to read " + project.string() + ": Permission denied");
    }
    fs::permissions(project, fs::owner_read | fs::owner_write);
}

TEST_F(SongOpen, ARenamedPackageOffersItsNewerAutosaveAsAnyOther)
{
    for (const int choice : { 1000, 1001 })
    {
        SCOPED_TRACE(choice);
        answer = choice;
        asked.clear();
        song.reset();
        song = open(folder);
        autosaveNewer(5);
        const auto autosaved = text_of(folder / "autosave.xml");
        const auto renamed = folder.parent_path() / ("Renamed " + std::to_string(choice) + ".vyr");
        fs::rename(folder, renamed);
        song = open(renamed);
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(firstTrackName(), choice == 1000 ? "Renamed" : "Vocals");
        if (choice == 1000)
            EXPECT_EQ(text_of(Application::song_package::project_file(renamed)), autosaved);
        else
        {
            EXPECT_FALSE(fs::exists(renamed / "autosave.xml"));
            EXPECT_EQ(text_of(renamed / "autosave.xml.1"), autosaved) << "kept in the backups";
        }
        song->tracks[0].setName("Vocals");
        song->saveAs("Tune", folder);
        song.reset();
    }
}

TEST_F(SongOpen, StaleTemporariesOfInterruptedWritesAreRemovedOnOpenAndSave)
{
    song.reset();
    const std::vector<std::string> stale { ".Tune project.vyr.0123456789abcdef.tmp", "audio/.x.wav.fedcba9876543210.tmp",
                                           "midi/.y.mid.00000000ffffffff.tmp" };
    const std::vector<std::string> kept { ".Tune project.vyr.0123.tmp", "audio/x.wav.0123456789abcdef.tmp",
                                          "audio/.x.wav.0123456789abcdeg.tmp", "audio/sub/.x.wav.0123456789abcdef.tmp",
                                          ".hidden" };
    for (const auto& name : stale)
        write_text(folder / name, "part of a write");
    for (const auto& name : kept)
        write_text(folder / name, "the user's");
    song = open(folder);
    for (const auto& name : stale)
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    write_text(folder / stale[1], "again");
    song->save();
    EXPECT_FALSE(fs::exists(folder / stale[1]));
}

} // namespace
