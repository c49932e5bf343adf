// Opening packages damaged in small ways: each damage either opens with
// what could not be read listed for the user, or is refused with a message
// that says what is wrong. Either way no media file is lost or changed,
// through open, save, autosave, close and a second open.
#include "tests/application/faulty_disk.h"
#include "tests/application/song_files.h"

#include "model/stereo_buffer.h"
#include "model/xml_depth.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace {

namespace fs = boost::filesystem;
using namespace vyr::test;

/// The media files of a package with their bytes, through a media folder
/// that is a link to one elsewhere.
std::map<std::string, std::string> mediaOf(const fs::path& package)
{
    std::map<std::string, std::string> media;
    for (const char* kind : { "audio", "midi" })
        if (fs::is_directory(package / kind))
            for (const auto& [name, bytes] : files_below(package / kind))
                media[std::string(kind) + "/" + name] = bytes;
    return media;
}

struct Song
{
    fs::path folder, project;
    std::string verseTake, referenceTake, riffTake; // clip ids
};

/// Damages a package; one that moves it says where it went.
using Damage = std::function<void(Song&)>;

/// Edits the project file's XML.
Damage editProject(std::function<void(juce::XmlElement&)> edit)
{
    return [edit](const Song& song) {
        auto root = juce::parseXML(juce::File(song.project.string()));
        ASSERT_NE(root, nullptr);
        edit(*root);
        ASSERT_TRUE(root->writeTo(juce::File(song.project.string())));
    };
}

juce::XmlElement& tracksOf(juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute("name") == "tracks")
            return *child;
    throw std::runtime_error("no tracks");
}

/// Overwrites bytes of a media file at `at` (from the end when negative).
Damage overwrite(std::string Song::*clip, const std::string& suffix, long at, const std::string& bytes)
{
    return [=](const Song& song) {
        const auto file = song.folder / (suffix == ".mid" ? "midi" : "audio") / (song.*clip + suffix);
        auto content = text_of(file);
        ASSERT_GT(content.size(), bytes.size());
        content.replace(static_cast<std::size_t>(at >= 0 ? at : long(content.size()) + at), bytes.size(), bytes);
        write_text(file, content);
    };
}

/// The 16-bit channel count of a WAV file's format chunk set to `channels`.
Damage wavChannels(std::string Song::*clip, std::uint16_t channels)
{
    return [=](const Song& song) {
        const auto file = song.folder / "audio" / (song.*clip + ".wav");
        auto content = text_of(file);
        const auto format = content.find("fmt ");
        ASSERT_NE(format, std::string::npos);
        content[format + 10] = char(channels & 0xff);
        content[format + 11] = char(channels >> 8);
        write_text(file, content);
    };
}

/// The clip's WAV file replaced by one of `frames` 8-bit mono frames at
/// 44.1 kHz, their bytes all zero (a sparse file).
Damage silentWav(std::string Song::*clip, std::uint32_t frames)
{
    return [=](const Song& song) {
        const auto file = song.folder / "audio" / (song.*clip + ".wav");
        std::string header = "RIFF....WAVEfmt ";
        const auto word = [&](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header += char((value >> (8 * i)) & 0xff);
        };
        word(16, 4);
        word(1, 2);     // PCM
        word(1, 2);     // mono
        word(44100, 4); // frames per second
        word(44100, 4); // bytes per second
        word(1, 2);     // bytes per frame
        word(8, 2);     // bits
        header += "data";
        word(frames, 4);
        const std::uint32_t riff = static_cast<std::uint32_t>(header.size()) - 8 + frames;
        for (int i = 0; i < 4; ++i)
            header[4 + i] = char((riff >> (8 * i)) & 0xff);
        write_text(file, header);
        fs::resize_file(file, header.size() + frames);
    };
}

struct DamageCase
{
    const char* what;
    Damage damage;
    /// Empty when the song opens; else a part of the message opening throws.
    std::string refusal;
    /// For a song that opens: parts of the alert's lines, one per line.
    std::vector<std::string> problems;
    /// What else must hold of the package once it was opened the last time.
    std::function<void(const Song&)> afterwards = {};
    /// A disk on which the save and the autosave after the first open must fail.
    std::shared_ptr<FaultyDisk> disk = {};
};

class DamagedPackage : public song_files
{
protected:
    DamagedPackage()
    {
        fill_song();
        pristine.folder = package("Damaged");
        song->saveAs("Damaged", pristine.folder);
        pristine.project = Application::song_package::project_file(pristine.folder);
        const auto verse = firstLoop(0), riff = firstLoop(2);
        pristine.verseTake = qv::guid::toString(verse->current_take()->id());
        pristine.referenceTake = qv::guid::toString(verse->panic_take()->id());
        pristine.riffTake = qv::guid::toString(riff->current_take()->id());
        song.reset();
        app().pimpl().ask = [this](const std::string& title, const std::string& message,
                                   const std::vector<std::string>& buttons) {
            alerts.push_back({ title, message });
            EXPECT_EQ(buttons, std::vector<std::string> { "OK" }) << title;
            return 1000;
        };
    }

    std::shared_ptr<Score::Loop> firstLoop(std::size_t track)
    {
        Score::RegionSequence::Locker locker(song->tracks[track].regions);
        return locker.empty() ? nullptr : std::dynamic_pointer_cast<Score::Loop>(locker[0]);
    }

    /// A copy of the saved package in a folder of its own, with the damage done.
    Song damaged(const Damage& damage)
    {
        Song copy = pristine;
        alerts.clear();
        copy.folder = package("Damaged");
        copy.project = Application::song_package::project_file(copy.folder);
        copy_folder(pristine.folder, copy.folder);
        damage(copy);
        return copy;
    }

    /// Opens, expecting the case's outcome; the alert's lines when it opened.
    void openExpecting(const DamageCase& c, const Song& copy)
    {
        alerts.clear();
        if (!c.refusal.empty())
        {
            try
            {
                song = open(copy.folder);
                ADD_FAILURE() << c.what << ": opened";
            }
            catch (const std::exception& error)
            {
                EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << c.what << ": " << error.what();
            }
            song.reset();
            return;
        }
        song = open(copy.folder);
        ASSERT_EQ(song->media_problems().size(), c.problems.size()) << c.what;
        for (std::size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_NE(song->media_problems()[i].find(c.problems[i]), std::string::npos)
                << c.what << ": " << song->media_problems()[i];
        if (c.problems.empty())
            EXPECT_TRUE(alerts.empty()) << c.what;
        else
        {
            ASSERT_EQ(alerts.size(), 1u) << c.what;
            EXPECT_EQ(alerts[0].first, "Some Media Could Not Be Read");
            for (const auto& line : song->media_problems())
                EXPECT_NE(alerts[0].second.find(line), std::string::npos) << c.what;
        }
    }

    Song pristine;
    std::vector<std::pair<std::string, std::string>> alerts;
};

std::string deeplyNested(std::size_t levels)
{
    std::string text;
    text.reserve(levels * 7);
    for (std::size_t i = 0; i < levels; ++i)
        text += "<a>";
    for (std::size_t i = 0; i < levels; ++i)
        text += "</a>";
    return text;
}

TEST_F(DamagedPackage, NoDamageCostsAByteOfMedia)
{
    const auto id = [](juce::XmlElement& element, const char* value) { element.setAttribute("id", value); };
    const auto noRoom4K = std::make_shared<FaultyDisk>(Fault::noRoom, 4096, "");
    const auto lost2K = std::make_shared<FaultyDisk>(Fault::lost, 2048, "");
    // The failed writes met the fault, and left the project file as it was saved.
    const auto projectAsSaved = [this](std::shared_ptr<FaultyDisk> disk) {
        return [this, disk](const Song& s) {
            EXPECT_GT(disk->met, 0);
            EXPECT_EQ(text_of(s.project), text_of(pristine.project));
            EXPECT_FALSE(fs::exists(s.folder / "autosave.xml"));
        };
    };
    const std::vector<DamageCase> cases {
        { "an undamaged package", [](const Song&) {}, "", {} },
        { "truncated XML",
          [](const Song& s) {
              const auto text = text_of(s.project);
              write_text(s.project, text.substr(0, text.size() / 2));
          },
          "The project file is corrupted", {} },
        { "no transport",
          editProject([](juce::XmlElement& root) { root.removeChildElement(root.getChildByName("transport"), true); }),
          "it has no transport", {} },
        { "an unknown track type",
          editProject([](juce::XmlElement& root) { tracksOf(root).getChildElement(0)->setAttribute("trackType", 9); }),
          "The project file is corrupted: track \"Vocals\": unknown track type", {} },
        { "a damaged processor state",
          editProject([](juce::XmlElement& root) {
              tracksOf(root).getChildElement(2)->setAttribute("processorState", "99999999999.ABCD");
          }),
          "The project file is corrupted: track \"Arp\": unable to load state", {} },
        { "a channel's terminal of an unknown type",
          editProject([](juce::XmlElement& root) {
              auto* channels = root.getChildByName("mixer")->getChildByName("array");
              channels->getChildElement(0)->getChildByName("array")->getChildElement(0)->getChildElement(0)->setAttribute(
                  "terminalType", 9);
          }),
          "The project file is corrupted: track \"Vocals\": unknown terminal type", {} },
        { "a channel of an unknown cable type",
          editProject([](juce::XmlElement& root) {
              root.getChildByName("mixer")->getChildByName("array")->getChildElement(0)->setAttribute("cableType", 9);
          }),
          "The project file is corrupted: track \"Vocals\": a channel has an unknown cable type", {} },
        { "a channel no track names, of an unknown cable type",
          editProject([](juce::XmlElement& root) {
              auto* channels = root.getChildByName("mixer")->getChildByName("array");
              auto* stray = new juce::XmlElement(*channels->getChildElement(0));
              stray->setAttribute("id", juce::String(std::string(32, 'c')));
              stray->setAttribute("name", "Stray");
              stray->setAttribute("cableType", 9);
              channels->addChildElement(stray);
          }),
          "The project file is corrupted: channel \"Stray\": a channel has an unknown cable type", {} },
        { "a MIDI clip carrying an audio clip's id",
          editProject([](juce::XmlElement& root) {
              auto* registry = root.getChildByName("clipRegistry");
              juce::String audioId;
              for (auto* clip : registry->getChildIterator())
                  if (clip->getIntAttribute("clipType") == 0)
                      audioId = clip->getStringAttribute("id");
              for (auto* clip : registry->getChildIterator())
                  if (clip->getIntAttribute("clipType") == 1)
                      clip->setAttribute("id", audioId);
          }),
          "The project file is corrupted: the MIDI clip", {} },
        { "no track list",
          editProject([](juce::XmlElement& root) { tracksOf(root).setAttribute("name", "trackz"); }),
          "The project file is corrupted: it has no tracks", {} },
        { "elements nested 50,000 deep",
          [](const Song& s) { write_text(s.project, deeplyNested(50000)); }, "nest too deeply", {} },
        { "no song id", editProject([](juce::XmlElement& root) { root.removeAttribute("id"); }),
          "the song's id is missing or damaged", {} },
        { "a damaged song id", editProject([&](juce::XmlElement& root) { id(root, "not an id"); }),
          "the song's id is missing or damaged", {} },
        { "a damaged track id",
          editProject([&](juce::XmlElement& root) { id(*tracksOf(root).getChildElement(2), "12345"); }),
          "the id of track \"Arp\" is missing or damaged", {} },
        { "two tracks sharing an id",
          editProject([](juce::XmlElement& root) {
              auto& tracks = tracksOf(root);
              tracks.getChildElement(2)->setAttribute("id", tracks.getChildElement(0)->getStringAttribute("id"));
          }),
          "two tracks share the id", {} },
        { "a clip registry that names no parent",
          editProject([](juce::XmlElement& root) { root.getChildByName("clipRegistry")->setAttribute("parent", "x"); }),
          "the clip registry does not belong to the song", {} },
        { "clips naming another parent",
          editProject([](juce::XmlElement& root) {
              for (auto* clip : root.getChildByName("clipRegistry")->getChildIterator())
                  clip->setAttribute("parent", juce::String(std::string(32, 'e')));
          }),
          "", {} },
        { "a damaged RIFF header", overwrite(&Song::verseTake, ".wav", 0, "JUNK"), "",
          { "Track \"Vocals\", loop \"Verse\": audio/" } },
        { "a header claiming 65,535 channels", wavChannels(&Song::verseTake, 65535), "",
          { "it cannot be read as audio" } },
        { "an audio file cut short",
          [](const Song& s) {
              const auto file = s.folder / "audio" / (s.verseTake + ".wav");
              fs::resize_file(file, fs::file_size(file) / 2);
          },
          "", { "audio/" + pristine.verseTake + ".wav: it is cut short: only 0.07 s of its 0.14 s are there" } },
        { "a take longer than a take can hold",
          silentWav(&Song::verseTake, std::uint32_t(Audio::StereoBuffer::capacity) + 44100), "",
          { "more than a take can hold: the take opens cut at " } },
        { "a damaged MIDI header", overwrite(&Song::riffTake, ".mid", 0, "XXXX"), "",
          { "Track \"Arp\", loop \"Riff\": midi/" } },
        { "a missing audio file",
          [](const Song& s) { fs::remove(s.folder / "audio" / (s.referenceTake + ".wav")); }, "",
          { "the file is missing" } },
        { "a loop naming a clip the registry lacks",
          editProject([](juce::XmlElement& root) {
              auto* registry = root.getChildByName("clipRegistry");
              for (auto* clip : registry->getChildIterator())
                  if (clip->getIntAttribute("clipType") == 1)
                  {
                      registry->removeChildElement(clip, true);
                      break;
                  }
          }),
          "", { "is not in the song" } },
        { "a disk with no room past 4 KB", [](const Song&) {}, "", {}, projectAsSaved(noRoom4K), noRoom4K },
        { "a disk that drops what it is given past 2 KB", [](const Song&) {}, "", {}, projectAsSaved(lost2K), lost2K },
        { "a named pipe for the project file",
          [](const Song& s) {
              fs::remove(s.project);
              make_pipe(s.project);
          },
          " project.vyr: it is not a file but a named pipe", {} },
        { "named pipes among the backups, as one and behind a link",
          [](const Song& s) {
              make_pipe(s.folder / "autosave.xml.1");
              make_pipe(s.folder.parent_path() / "pipe");
              fs::create_symlink(s.folder.parent_path() / "pipe", s.folder / "autosave.xml.2");
          },
          "", {},
          [](const Song& s) {
              EXPECT_EQ(fs::status(s.folder / "autosave.xml.1").type(), fs::fifo_file);
              EXPECT_TRUE(fs::is_symlink(s.folder / "autosave.xml.2"));
          } },
        { "a package renamed twice",
          [this](Song& s) {
              for (const char* name : { "First", "Second" })
              {
                  const auto renamed = s.folder.parent_path() / (std::string(name) + ".vyr");
                  fs::rename(s.folder, renamed);
                  s.folder = renamed;
                  if (std::string(name) == "First")
                      open(renamed).reset();
              }
              s.project = Application::song_package::project_file(s.folder);
          },
          "", {},
          [](const Song& s) {
              std::vector<std::string> projects;
              for (const auto& entry : fs::directory_iterator(s.folder))
                  if (entry.path().extension() == ".vyr")
                      projects.push_back(entry.path().filename().string());
              EXPECT_EQ(projects, std::vector<std::string> { "Second project.vyr" });
          } },
        { "an audio folder linked to one outside, holding a take that cannot be read",
          [](Song& s) {
              const auto outside = s.folder.parent_path() / "Media on another disk";
              fs::rename(s.folder / "audio", outside);
              fs::create_symlink(outside, s.folder / "audio");
              overwrite(&Song::verseTake, ".wav", 0, "JUNK")(s);
          },
          "", { "Track \"Vocals\", loop \"Verse\": audio/" },
          [](const Song& s) {
              EXPECT_TRUE(fs::is_symlink(s.folder / "audio")) << "the link stays";
              EXPECT_EQ(text_of(s.folder / "audio" / (s.verseTake + ".wav")).substr(0, 4), "JUNK");
          } },
        { "build folders that Save As runs cut short left beside the package",
          [](const Song& s) {
              const auto beside = s.folder.parent_path();
              copy_folder(s.folder, beside / ".Other song.vyr.0123456789abcdef.tmp");
              copy_folder(s.folder, beside / ".Damaged.vyr.fedcba9876543210.tmp");
              for (const char* kept : { ".Other song.vyr.0123.tmp", ".notes.txt.0123456789abcdef.tmp", "Other.vyr" })
                  write_text(beside / kept / "the user's", "kept");
              write_text(beside / ".File.vyr.0123456789abcdef.tmp", "a file of the user's");
              fs::create_symlink(beside / "Other.vyr", beside / ".Link.vyr.0123456789abcdef.tmp");
          },
          "", {},
          [](const Song& s) {
              const auto beside = s.folder.parent_path();
              for (const char* stale : { ".Other song.vyr.0123456789abcdef.tmp", ".Damaged.vyr.fedcba9876543210.tmp" })
                  EXPECT_FALSE(fs::exists(beside / stale)) << stale;
              for (const char* kept : { ".Other song.vyr.0123.tmp/the user's", ".notes.txt.0123456789abcdef.tmp/the user's",
                                        "Other.vyr/the user's", ".File.vyr.0123456789abcdef.tmp",
                                        ".Link.vyr.0123456789abcdef.tmp/the user's" })
                  EXPECT_TRUE(fs::exists(beside / kept)) << kept;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Song copy = damaged(c.damage);
        const auto before = mediaOf(copy.folder);
        ASSERT_FALSE(before.empty());
        {
            const pipe_watch watch(copy.folder.parent_path());
            openExpecting(c, copy);
            if (song != nullptr && c.disk != nullptr)
            {
                const installed_calls faulty(c.disk);
                EXPECT_THROW(song->save(), std::runtime_error);
                EXPECT_FALSE(song->autosave());
                EXPECT_TRUE(song->roll_back_autosave()) << "no autosave was written to roll";
            }
            else if (song != nullptr)
            {
                song->save();
                ASSERT_TRUE(song->autosave());
                ASSERT_TRUE(song->roll_back_autosave());
            }
            if (song != nullptr)
            {
                song.reset();
                openExpecting(c, copy);
                song.reset();
            }
            EXPECT_FALSE(watch.hung()) << "waited on a named pipe";
        }
        EXPECT_EQ(mediaOf(copy.folder), before);
        if (c.afterwards)
            c.afterwards(copy);
    }
}

TEST_F(DamagedPackage, ValuesTheProgramCouldNotHaveMadeAreHeldToItsRanges)
{
    // The saved song: beats 0 to 64 at 120 bpm in 3/4, the verse over beats 0 to 4.
    struct Expected
    {
        double start = 0, end = 64;
        int numerator = 3, denominator = 4;
        double verseBegin = 0, verseEnd = 4;
    };
    struct Case
    {
        const char* what;
        std::function<void(juce::XmlElement& root, juce::XmlElement& verseSpan)> edit;
        Expected expected;
    };
    const auto longest = 17999.0 * 120 / 60;
    const std::vector<Case> cases {
        { "an end before the start", [](auto& root, auto&) { root.setAttribute("endBeats", -5); }, { 0, 192 } },
        { "an end past the longest song", [](auto& root, auto&) { root.setAttribute("endBeats", "1e308"); },
          { 0, longest } },
        { "no end", [](auto& root, auto&) { root.removeAttribute("endBeats"); }, { 0, 192 } },
        { "a start after the end", [](auto& root, auto&) { root.setAttribute("startBeats", 100); }, { 0, 64 } },
        { "a negative start", [](auto& root, auto&) { root.setAttribute("startBeats", -8); }, { 0, 64 } },
        { "a numerator of 17",
          [](auto& root, auto&) { root.getChildByName("timeSignature")->setAttribute("numerator", 17); },
          { 0, 64, 4 } },
        { "a denominator of 7",
          [](auto& root, auto&) { root.getChildByName("timeSignature")->setAttribute("denominator", 7); },
          { 0, 64, 3, 4 } },
        { "a region before the start", [](auto&, auto& span) { span.setAttribute("begin", -1e9); },
          { 0, 64, 3, 4, 0, 4 } },
        { "a region past the longest song", [](auto&, auto& span) { span.setAttribute("end", "1e300"); },
          { 0, 64, 3, 4, 0, 17999.0 * 230 / 60 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Song copy = damaged(editProject([&](juce::XmlElement& root) {
            auto* verse = tracksOf(root).getChildElement(0)->getChildByName("sequence")->getChildElement(0);
            c.edit(root, *verse->getChildByName("Doubleinterval"));
        }));
        song = open(copy.folder);
        EXPECT_EQ(song->startBeats.load(), c.expected.start);
        EXPECT_EQ(song->endBeats.load(), c.expected.end);
        EXPECT_EQ(song->numerator.load(), c.expected.numerator);
        EXPECT_EQ(song->denominator.load(), c.expected.denominator);
        const auto verse = firstLoop(0)->time();
        EXPECT_EQ(verse.begin, c.expected.verseBegin);
        EXPECT_EQ(verse.end, c.expected.verseEnd);
        song.reset();
    }
}

TEST_F(DamagedPackage, AClipThatCouldNotBeReadKeepsItsEntryAndGoesWithSaveAs)
{
    const Song copy = damaged(overwrite(&Song::verseTake, ".wav", 0, "JUNK"));
    const auto damagedWav = text_of(copy.folder / "audio" / (copy.verseTake + ".wav"));
    song = open(copy.folder);
    const auto entry = [](const fs::path& project, const std::string& clip) {
        const auto root = juce::parseXML(juce::File(project.string()));
        for (const auto* element : root->getChildByName("clipRegistry")->getChildIterator())
            if (element->getStringAttribute("id") == juce::String(clip))
                return element->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
        return std::string();
    };
    const auto asRead = entry(copy.project, copy.verseTake);
    ASSERT_FALSE(asRead.empty());
    song->save();
    EXPECT_EQ(entry(copy.project, copy.verseTake), asRead) << "written back as it was read";

    const auto other = package("Elsewhere");
    song->saveAs("Elsewhere", other);
    EXPECT_EQ(text_of(other / "audio" / (copy.verseTake + ".wav")), damagedWav) << "carried over as it is";
    EXPECT_NE(entry(Application::song_package::project_file(other), copy.verseTake), "");
    song.reset();
    alerts.clear();
    song = open(other);
    ASSERT_EQ(song->media_problems().size(), 1u);
    EXPECT_EQ(firstLoop(0)->current_take()->id(), qv::guid::fromString(copy.verseTake));
}

TEST_F(DamagedPackage, MediaNamedAtOpenAreSweptOnlyAfterTheNextOpen)
{
    // The registry lists the riff's clip, but no loop uses it any more.
    const Song copy = damaged(editProject([](juce::XmlElement& root) {
        auto& arp = *tracksOf(root).getChildElement(2);
        for (auto* list : arp.getChildIterator())
            if (list->getStringAttribute("name") == "regions")
                for (auto* loop : list->getChildIterator())
                    loop->deleteAllChildElementsWithTagName("performance");
    }));
    const auto riff = copy.folder / "midi" / (copy.riffTake + ".mid");
    song = open(copy.folder);
    song->save();
    EXPECT_TRUE(fs::exists(riff)) << "named when the song was opened";
    song.reset();
    song = open(copy.folder);
    song->save();
    EXPECT_FALSE(fs::exists(riff)) << "unused, and no longer named";
}

// Deep nesting is refused before the recursive parser sees it, at any depth.
TEST(DeepXml, IsRefusedWithoutRecursion)
{
    for (const std::size_t levels : { std::size_t(1000), std::size_t(100000), std::size_t(1000000) })
    {
        const auto text = deeplyNested(levels);
        std::string problem;
        EXPECT_EQ(Utility::parse_xml(text.data(), text.size(), &problem), nullptr) << levels;
        EXPECT_EQ(problem, "its elements nest too deeply") << levels;
        EXPECT_EQ(Utility::xml_from_binary(text.data(), text.size()), nullptr);
    }
    const auto shallow = deeplyNested(Utility::max_xml_depth);
    EXPECT_NE(Utility::parse_xml(shallow.data(), shallow.size()), nullptr);
    const auto deeper = deeplyNested(Utility::max_xml_depth + 1);
    EXPECT_EQ(Utility::parse_xml(deeper.data(), deeper.size()), nullptr);
}

TEST(DeepXml, CommentsCdataQuotesAndDeclarationsAreMeasuredAsTheReaderReadsThem)
{
    const std::string deep = deeplyNested(300);
    const std::vector<std::pair<std::string, bool>> texts {
        { "<a x=\"<b>\"><!-- <c> --><![CDATA[<d>]]></a>", true },
        { "<a><b/><c/></a>", true },
        { "<a x='/'>" + deep + "</a>", false },
        { "<a <!-- \" -->>" + deep + "</a>", false },
        { "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a>&e;</a>", false },
        // The reader ends a tag at a broken attribute and reads on as content.
        { "<r><c e=n\"" + deep + "\"/></r>", false },
        { "<r><c \"x\"" + deep + "\"/></r>", false },
        // An unknown entity swallows the text up to the next ';', end tags and all.
        { "<r>" + [] { std::string s; for (int i = 0; i < 300; ++i) s += "<a>&x</a>;"; return s; }() + "</r>", false },
        // "<!-->" opens a comment: the reader takes what follows up to the next "-->" for it.
        { "<r>" + [] { std::string s; for (int i = 0; i < 300; ++i) s += "<a><!--></a>-->"; return s; }() + "</r>", false },
        { "<r a=\"1\"b=\"2\"/>", false },
        { "<?xml version=\"1.0\"?>\n<r t=\"&amp;&#38;&#x26;&QUOT;\" u = 'v'>caf\xc3\xa9 &lt;<!-- c --><?p?><s/></r>",
          true },
    };
    for (const auto& [text, accepted] : texts)
        EXPECT_EQ(Utility::xml_refusal(text).empty(), accepted) << text.substr(0, 60);
}

} // namespace
