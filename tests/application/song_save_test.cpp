// Saving a song into its package and opening it again: what the package
// holds, Save As, the sweep of unused media and a save that cannot write.
#include "tests/application/song_files.h"

#include "audio/cable.h"
#include "audio/patchbay.h"
#include "model/guid.h"

#include <juce_core/juce_core.h>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

class SongSave : public song_files
{
};

/// The id of a project file's root element; empty, and a failure, when the file cannot be read.
std::string rootId(const fs::path& project)
{
    const auto root = juce::parseXML(juce::File(project.string()));
    if (root == nullptr)
    {
        ADD_FAILURE() << "no project file to read at " << project;
        return {};
    }
    return root->getStringAttribute("id").toStdString();
}

Audio::Track& trackNamed(Application::Document& song, const std::string& name)
{
    for (const auto& track : song.tracks.items())
        if (track->name() == name)
            return *track;
    throw std::runtime_error("no track " + name);
}

std::shared_ptr<Score::Loop> firstLoop(Audio::Track& track)
{
    Score::RegionSequence::Locker locker(track.regions);
    return locker.empty() ? nullptr : std::dynamic_pointer_cast<Score::Loop>(locker[0]);
}

TEST_F(SongSave, ASongWithAudioAndMidiTakesIsOpenedAgainAsItWasSaved)
{
    fill_song();
    const auto folder = package("Demo");
    song->saveAs("Demo", folder);
    const auto verse = firstLoop(trackNamed(*song, "Vocals"));
    const auto riff = firstLoop(trackNamed(*song, "Arp"));
    const auto take = verse->current_take()->id(), reference = verse->panic_take()->id();
    const auto midi = riff->current_take()->id();
    std::vector<std::pair<std::string, std::string>> lanes; // track and channel ids in lane order
    for (const auto& track : song->tracks.items())
        lanes.emplace_back(qv::guid::toString(track->id()), qv::guid::toString(track->channel()->id()));

    EXPECT_TRUE(fs::is_regular_file(folder / "Demo project.vyr"));
    for (const auto& [clip, suffix] : std::vector<std::pair<Application::uuid, std::string>> {
             { take, ".wav" }, { take, ".minmax.thumb" }, { take, ".rms.thumb" }, { reference, ".wav" }, { midi, ".mid" } })
        EXPECT_TRUE(fs::is_regular_file(media_of(folder, clip, suffix))) << suffix;
    EXPECT_TRUE(juce::File((folder / "Demo project.vyr").string()).loadFileAsString().startsWith("<?xml"));
    song.reset();
    EXPECT_TRUE(engine.patchbay.master()->cables.empty());

    song = open(folder);
    EXPECT_EQ(song->name(), "Demo");
    EXPECT_EQ(song->real_name(), "Demo");
    EXPECT_EQ(song->endBeats.load(), 64.0);
    EXPECT_EQ(song->numerator.load(), 3);
    ASSERT_EQ(song->tracks.size(), 3u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < song->tracks.size(); ++i)
    {
        names.push_back(song->tracks[i].name());
        EXPECT_EQ(qv::guid::toString(song->tracks[i].id()), lanes[i].first);
        ASSERT_NE(song->tracks[i].channel(), nullptr);
        EXPECT_EQ(qv::guid::toString(song->tracks[i].channel()->id()), lanes[i].second);
    }
    EXPECT_EQ(names, (std::vector<std::string> { "Vocals", "Cues", "Arp" }));

    auto& vocals = trackNamed(*song, "Vocals");
    const auto readVerse = firstLoop(vocals);
    ASSERT_NE(readVerse, nullptr);
    EXPECT_EQ(readVerse->name(), "Verse");
    const auto readTake = std::dynamic_pointer_cast<Audio::Clip>(readVerse->current_take());
    ASSERT_NE(readTake, nullptr);
    EXPECT_EQ(readTake->id(), take);
    EXPECT_EQ(readTake->frames(), 6000);
    EXPECT_FLOAT_EQ(readTake->buffer->sample(1, 100), -0.5f * std::sin(1.0f));
    EXPECT_EQ(readVerse->panic_take()->id(), reference);
    const auto readMidi = std::dynamic_pointer_cast<Midi::Clip>(firstLoop(trackNamed(*song, "Arp"))->current_take());
    ASSERT_NE(readMidi, nullptr);
    EXPECT_EQ(readMidi->id(), midi);
    EXPECT_EQ(readMidi->events().size(), 2u);

    EXPECT_EQ(engine.patchbay.master()->cables.size(), 1u);
    ASSERT_EQ(vocals.channel()->midiInputs.at(0)->cables.size(), 1u);
    EXPECT_EQ(vocals.channel()->midiInputs.at(0)->cables[0]->source,
              trackNamed(*song, "Arp").channel()->midiOutputs.at(0));
}

TEST_F(SongSave, TheProjectFileHoldsTheSongsAttributesAndPartsInOrder)
{
    fill_song();
    song->startBeats = 0.1;
    song->endBeats = 192.0;
    const auto folder = package("Form");
    song->saveAs("Form", folder);
    fs::remove_all(folder / "audio");
    write_text(folder / "audio", "a file where the media folder goes");
    song->save();
    EXPECT_TRUE(fs::is_regular_file(media_of(folder, firstLoop(song->tracks[0])->current_take()->id(), ".wav")));
    const auto root = juce::parseXML(juce::File((folder / "Form project.vyr").string()));
    ASSERT_NE(root, nullptr);
    std::vector<std::string> attributes, children;
    for (int i = 0; i < root->getNumAttributes(); ++i)
        attributes.push_back(root->getAttributeName(i).toStdString());
    for (const auto* child : root->getChildIterator())
        children.push_back(child->getTagName().toStdString());
    EXPECT_EQ(attributes, (std::vector<std::string> { "name", "id", "parent", "startBeats", "endBeats" }));
    EXPECT_EQ(children, (std::vector<std::string> { "transport", "clipRegistry", "array", "mixer", "timeSignature" }));
    EXPECT_EQ(root->getChildElement(2)->getStringAttribute("name"), "tracks");
    EXPECT_EQ(root->getStringAttribute("endBeats"), "192");
    EXPECT_EQ(root->getStringAttribute("startBeats"), "0.10000000000000000555");
    EXPECT_EQ(root->getStringAttribute("parent").toStdString(), qv::guid::toString(app().id()));
    EXPECT_EQ(root->getChildByName("timeSignature")->getStringAttribute("numerator"), "3");
}

TEST_F(SongSave, SaveAsGivesNewIdsAndLeavesTheOldPackageAsItWas)
{
    fill_song();
    const auto first = package("First");
    song->saveAs("First", first);
    song->autosave();
    const auto before = files_below(first);
    const auto trackId = song->tracks[0].id();

    const auto second = package("Second");
    song->saveAs("Second", second);
    EXPECT_EQ(files_below(first), before);
    EXPECT_NE(rootId(second / "Second project.vyr"), rootId(first / "First project.vyr"));
    EXPECT_EQ(rootId(second / "Second project.vyr"), qv::guid::toString(song->id()));
    EXPECT_NE(song->tracks[0].id(), trackId);
    EXPECT_EQ(song->folder(), second);
    EXPECT_EQ(song->real_name(), "Second");
    EXPECT_EQ(song->name(), "Second");
    EXPECT_FALSE(fs::exists(second / "autosave.xml")) << "the backups stay with the old package";
    const auto take = firstLoop(song->tracks[0])->current_take()->id();
    EXPECT_TRUE(fs::is_regular_file(media_of(second, take, ".wav")));
}

TEST_F(SongSave, SaveAsReplacesAnExistingSongWholeAndLeavesNothingBeside)
{
    fill_song();
    const auto folder = package("Target");
    song->saveAs("Target", folder);
    const auto formerTake = firstLoop(song->tracks[0])->current_take()->id();
    song.reset();

    song = new_song();
    auto& drums = song->create_track(Audio::Track::audio);
    drums.setName("Drums");
    add_loop(drums, 0, 4, "Beat")->performance(audio_take(300));
    write_text(folder.parent_path() / ".Target.vyr.0123456789abcdef.tmp" / "audio" / "x.wav", "a stale build");
    song->saveAs("Target", folder);
    EXPECT_FALSE(fs::exists(media_of(folder, formerTake, ".wav"))) << "the replaced song went whole";
    EXPECT_TRUE(fs::exists(media_of(folder, firstLoop(song->tracks[0])->current_take()->id(), ".wav")));
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(folder.parent_path()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string> { "Target.vyr" });
    song.reset();
    song = open(folder);
    EXPECT_EQ(song->tracks[0].name(), "Drums");
}

TEST_F(SongSave, ASongNamedWithOddCharactersSavesAndOpensWhole)
{
    // Names as a file chooser hands them over: any bytes but "/" and NUL,
    // those of an older system's folder too, which are no valid UTF-8.
    const std::vector<std::string> names { "Caf\xc3\xa9 \xf0\x9f\x8e\xb5 \"live\" & <more>", " -lead\ttab\nline 100%d",
                                           "Caf\xe9 Latin-1", "..", "x.vyr" };
    for (const auto& name : names)
    {
        SCOPED_TRACE(name);
        song = new_song();
        fill_song();
        const auto folder = fresh_folder("odd") / (name + " \xff.d") / (name + ".vyr");
        song->saveAs(name, folder);
        song.reset();
        song = open(folder);
        ASSERT_EQ(song->tracks.size(), 3u);
        EXPECT_TRUE(song->media_problems().empty()) << song->media_problems().front();
        const auto take = std::dynamic_pointer_cast<Audio::Clip>(firstLoop(song->tracks[0])->current_take());
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take->frames(), 6000);
        const auto riff = std::dynamic_pointer_cast<Midi::Clip>(firstLoop(song->tracks[2])->current_take());
        ASSERT_NE(riff, nullptr);
        EXPECT_EQ(riff->events().size(), 2u);
        EXPECT_EQ(song->real_name(), name);
        song->save();
    }
}

TEST_F(SongSave, SaveAsOverItsOwnPackageSavesInPlaceAndKeepsWhatElseIsThere)
{
    fill_song();
    const auto folder = package("Own");
    song->saveAs("Own", folder);
    song->autosave();
    song->roll_back_autosave();
    write_text(folder / "notes.txt", "lyrics");
    const auto backup = text_of(folder / "autosave.xml.1");
    const auto id = song->id();
    song->tracks[0].setName("Lead");

    song->saveAs("Own", folder.parent_path() / "." / "Own.vyr");
    EXPECT_EQ(text_of(folder / "notes.txt"), "lyrics");
    EXPECT_EQ(text_of(folder / "autosave.xml.1"), backup);
    EXPECT_EQ(song->id(), id);
    EXPECT_EQ(song->folder(), folder);
    song.reset();
    song = open(folder);
    EXPECT_EQ(song->tracks[0].name(), "Lead");
}

TEST_F(SongSave, SaveAsRefusesAFolderOfOtherFiles)
{
    const auto folder = package("Photos");
    write_text(folder / "holiday.jpg", "jpeg");
    const auto formerFolder = song->folder();
    EXPECT_THROW(song->saveAs("Photos", folder), std::runtime_error);
    EXPECT_EQ(song->folder(), formerFolder);
    EXPECT_EQ(files_below(folder).size(), 1u);
}

TEST_F(SongSave, SavingSweepsOnlyTheUnusedMediaTheSongWrote)
{
    fill_song();
    const auto folder = package("Sweep");
    song->saveAs("Sweep", folder);
    auto verse = firstLoop(song->tracks[0]);
    const auto take = verse->current_take()->id();
    const auto stale = qv::guid::toString(Application::Object::genRandomId());
    const std::vector<std::string> swept { "audio/" + stale + ".wav", "audio/" + stale + ".minmax.thumb",
                                           "audio/" + stale + ".rms.thumb", "audio/" + stale + ".mid",
                                           "midi/" + stale + ".mid" };
    const std::vector<std::string> kept { "audio/notes.txt", "audio/mix.wav", "audio/bounce/" + stale + ".wav",
                                          "audio/" + stale + "-copy.wav", "audio/" + stale + ".wav.bak",
                                          "audio/" + stale + ".WAV", "audio/" + stale + ".rms.thumb.old",
                                          "midi/" + stale + ".mid.bak", "autosave.xml.1" };
    for (const auto& file : swept)
        write_text(folder / file, "x");
    for (const auto& file : kept)
        write_text(folder / file, "x");
    song->autosave();
    ASSERT_TRUE(fs::exists(folder / "autosave.xml"));
    // A new take replaces the saved one, whose files go with the next save.
    verse->performance(audio_take(100));

    song->save();
    for (const auto& file : swept)
        EXPECT_FALSE(fs::exists(folder / file)) << file;
    for (const auto& file : kept)
        EXPECT_TRUE(fs::exists(folder / file)) << file;
    EXPECT_FALSE(fs::exists(media_of(folder, take, ".wav")));
    EXPECT_TRUE(fs::exists(media_of(folder, verse->current_take()->id(), ".wav")));
    EXPECT_FALSE(fs::exists(folder / "autosave.xml"));
    EXPECT_EQ(text_of(folder / "autosave.xml.1"), "x") << "saving does not rotate the backups";
}

/// A new folder on another file system than the sandbox, removed when it goes; empty when there is none.
class foreign_folder
{
public:
    foreign_folder()
    {
        struct stat here {}, there {};
        if (::stat(sandbox().c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
            return;
        char name[] = "/dev/shm/vyr-test-XXXXXX";
        if (::mkdtemp(name) != nullptr)
            path = name;
    }
    ~foreign_folder()
    {
        boost::system::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
    fs::path path;
};

TEST_F(SongSave, StagedMediaOfTheSongMoveIntoThePackage)
{
    fill_song();
    const foreign_folder elsewhere;
    // The package on the staging folder's file system, and on another one.
    for (const auto& folder : { package("Staged"), elsewhere.path / "Staged.vyr" })
    {
        if (folder.parent_path().empty())
            continue;
        SCOPED_TRACE(folder.string());
        song->saveAs("Staged", folder);
        const auto staging = Application::temp_folders::staging_folder();
        const auto mine = qv::guid::toString(firstLoop(song->tracks[0])->current_take()->id());
        const auto foreign = qv::guid::toString(Application::Object::genRandomId());
        const auto otherSong = new_song();
        const auto others = qv::guid::toString(otherSong->id());
        for (const auto* name : { ".wav", ".rms.thumb" })
            write_text(staging / (mine + name), "staged");
        write_text(staging / (foreign + ".wav"), "nobody's");
        write_text(staging / (others + ".mid"), "another song's");

        song->save();
        EXPECT_EQ(text_of(folder / "audio" / (mine + ".rms.thumb")), "staged");
        EXPECT_FALSE(fs::exists(staging / (mine + ".wav")));
        EXPECT_TRUE(fs::exists(staging / (foreign + ".wav")));
        EXPECT_TRUE(fs::exists(staging / (others + ".mid")));
        for (const auto& entry : fs::directory_iterator(staging))
            fs::remove(entry.path());
    }
}

TEST_F(SongSave, ASaveThatCannotWriteFailsAndKeepsTheProjectTheAutosaveAndTheMedia)
{
    fill_song();
    const auto folder = package("Locked");
    song->saveAs("Locked", folder);
    song->autosave();
    const auto stale = folder / "audio" / (qv::guid::toString(Application::Object::genRandomId()) + ".wav");
    write_text(stale, "old take");
    const auto before = files_below(folder);
    trackNamed(*song, "Arp").setName("Bass");
    fs::permissions(folder / "audio", fs::all_all);
    fs::permissions(folder / "midi", fs::all_all);
    fs::permissions(folder, fs::perms(0555));
    {
        unprivileged asUser(folder.parent_path());
        try
        {
            song->save();
            ADD_FAILURE() << "the save reported success";
        }
        catch (const std::exception& error)
        {
            EXPECT_NE(std::string(error.what()).find("Locked project.vyr"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(song->autosave());
        EXPECT_NE(song->autosave_error().find("autosave.xml"), std::string::npos) << song->autosave_error();
    }
    fs::permissions(folder, fs::owner_all);
    EXPECT_EQ(files_below(folder), before);
}

} // namespace

namespace {

TEST_F(SongSave, AMediaFolderLinkedInIsWrittenThroughAndNeverSwept)
{
    fill_song();
    const auto folder = package("Linked");
    song->saveAs("Linked", folder);
    const auto outside = folder.parent_path() / "Shared media";
    fs::rename(folder / "audio", outside);
    fs::create_symlink(outside, folder / "audio");
    // Media of another song kept in the same folder.
    const auto others = "audio/" + qv::guid::toString(Application::Object::genRandomId()) + ".wav";
    write_text(folder / others, "another song's take");
    auto verse = firstLoop(song->tracks[0]);
    verse->performance(audio_take(300));

    song->save();
    EXPECT_TRUE(fs::is_symlink(folder / "audio"));
    EXPECT_TRUE(fs::exists(outside / media_of(folder, verse->current_take()->id(), ".wav").filename()));
    EXPECT_EQ(text_of(folder / others), "another song's take");

    // A link that leads nowhere (a disk not mounted) stops the save, and stays.
    fs::rename(outside, folder.parent_path() / "Unmounted");
    trackNamed(*song, "Arp").setName("Bass");
    const auto before = text_of(Application::song_package::project_file(folder));
    try
    {
        song->save();
        ADD_FAILURE() << "the save reported success";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("audio: it is a link to " + outside.string()), std::string::npos)
            << error.what();
    }
    EXPECT_TRUE(fs::is_symlink(folder / "audio"));
    EXPECT_EQ(text_of(Application::song_package::project_file(folder)), before);
}

TEST_F(SongSave, SaveAsRemovesTheBuildFoldersOfCutShortRunsBesideItButNotOneInProgress)
{
    fill_song();
    const auto place = fresh_folder("builds");
    const auto stale = place / ".Old song.vyr.0123456789abcdef.tmp";
    const auto running = place / ".Other song.vyr.fedcba9876543210.tmp";
    write_text(stale / "Old song project.vyr", "cut short");
    write_text(running / "Other song project.vyr", "being built");
    const Application::song_package::build_hold hold(running);
    song->saveAs("New name", place / "New name.vyr");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running / "Other song project.vyr")) << "held by the Save As building it";
}

} // namespace
