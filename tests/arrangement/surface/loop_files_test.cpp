// The files of loop import and export: sorting dropped paths by content,
// safe export names, and writing takes into a folder, read back by soxi and
// midicsv.
#include "arrangement/surface/file_failures.h"
#include "arrangement/surface/import_sniff.h"
#include "arrangement/surface/loop_export_names.h"
#include "arrangement/surface/loop_export_writer.h"
#include "model/audio_clip.h"
#include "model/midi_clip.h"
#include "tests/arrangement/loops/loop_media.h"
#include "tests/model/media_tools.h"
#include "tests/model/score_fixture.h"
#include "tests/support/environment.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using event_surface::loop_export_source;
using vyr::test::quoted;
using vyr::test::run_tool;
using vyr::test::write_bytes;

/// The sample count soxi reads in the file (its last line: warnings come before it).
long long soxi_samples(const fs::path& file)
{
    const auto result = run_tool("soxi -s " + quoted(file));
    EXPECT_EQ(result.status, 0) << result.output;
    const auto end = result.output.find_last_not_of("\n");
    const auto start = result.output.find_last_of('\n', end);
    const auto line = result.output.substr(start == std::string::npos ? 0 : start + 1);
    try
    {
        return std::stoll(line);
    }
    catch (const std::exception&)
    {
        ADD_FAILURE() << result.output;
        return -1;
    }
}

std::vector<std::string> paths(const std::vector<fs::path>& files)
{
    std::vector<std::string> out;
    for (const auto& f : files)
        out.push_back(f.string());
    return out;
}

TEST(ImportSniff, SortsByTheFirstFourBytesAndNamesWhatCannotBeRead)
{
    const auto folder = vyr::test::fresh_folder("sniff");
    const auto midi = folder / "actually_midi.wav";
    write_bytes(midi, { 'M', 'T', 'h', 'd', 0, 0, 0, 6 });
    const auto notMidi = folder / "song.mid";
    write_bytes(notMidi, { 'R', 'I', 'F', 'F', 1, 2, 3 });
    const auto audio = folder / "b.flac";
    write_bytes(audio, { 'f', 'L', 'a', 'C', 0 });
    const auto tiny = folder / "tiny.wav";
    write_bytes(tiny, { 'M', 'T', 'h' });
    const auto fifo = folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto directory = folder / "a folder.wav";
    fs::create_directory(directory);
    const auto locked = folder / "locked.wav";
    write_bytes(locked, { 'R', 'I', 'F', 'F' });
    fs::permissions(locked, fs::no_perms);
    const bool rootReadsAnything = ::geteuid() == 0;

    const auto sorted = event_surface::sort_import_paths(
        paths({ audio, midi, folder / "missing.wav", notMidi, tiny, fifo, directory, locked }));
    EXPECT_EQ(sorted.midi, paths({ midi }));
    if (rootReadsAnything)
        EXPECT_EQ(sorted.audio, paths({ audio, notMidi, locked }));
    else
        EXPECT_EQ(sorted.audio, paths({ audio, notMidi }));
    std::vector<std::string> failed;
    for (const auto& f : sorted.failed)
    {
        failed.push_back(f.path);
        EXPECT_FALSE(f.reason.empty()) << f.path;
    }
    auto expected = paths({ folder / "missing.wav", tiny, fifo, directory });
    if (!rootReadsAnything)
        expected.push_back(locked.string());
    EXPECT_EQ(failed, expected);
    EXPECT_EQ(sorted.failed[0].reason, "the file does not exist");
    EXPECT_EQ(sorted.failed[2].reason, "it is not a regular file");
    EXPECT_EQ(sorted.failed[3].reason, "it is a folder");
}

TEST(FailureAlert, NamesEachFileOnceWithItsReason)
{
    std::vector<event_surface::file_failure> failures;
    for (int i = 0; i < 14; ++i)
        failures.push_back({ "/tmp/x/f" + std::to_string(i) + ".wav", "it is a folder" });
    const auto text = event_surface::failure_alert_text("These files could not be imported:", failures, 12);
    EXPECT_EQ(text.rfind("These files could not be imported:", 0), 0u);
    EXPECT_NE(text.find("\u2022 f0.wav: it is a folder"), std::string::npos);
    EXPECT_NE(text.find("\u2022 f11.wav"), std::string::npos);
    EXPECT_EQ(text.find("f12.wav"), std::string::npos);
    EXPECT_NE(text.find("and 2 more"), std::string::npos);
    EXPECT_EQ(event_surface::reason_from_message("Unable to read audio file: /a/b.wav: bad header", "/a/b.wav"),
              "bad header");
    EXPECT_EQ(event_surface::reason_from_message("odd", "/a/b.wav"), "odd");
}

TEST(ExportNames, NamedAfterTrackRecordLoopAndTake)
{
    EXPECT_EQ(event_surface::loop_export_file_name("Bass", "Verse", 3, false), "Bass - Verse - Take 3.wav");
    EXPECT_EQ(event_surface::loop_export_file_name("Keys", "Chorus", 2, true), "Keys - Chorus - Take 2.mid");
}

TEST(ExportNames, HostileNamesStayOneFileInsideTheFolderTable)
{
    const std::string longUtf8 = [] {
        std::string s;
        while (s.size() < 300)
            s += "\xC3\xA9"; // é, two bytes
        return s;
    }();
    struct Case { std::string track; std::string loop; std::string expected; };
    const Case cases[] = {
        { "a/b", "L", "a_b - L - Take 1.wav" },
        { "../x", "L", "___x - L - Take 1.wav" },
        { "..", "..", "__ - .. - Take 1.wav" },
        { ".hidden", "L", "_hidden - L - Take 1.wav" },
        { std::string("nul\0byte", 8), "tab\there", "nul_byte - tab_here - Take 1.wav" },
        { "bell\x07", "del\x7F", "bell_ - del_ - Take 1.wav" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(event_surface::loop_export_file_name(c.track, c.loop, 1, false), c.expected) << c.track;

    const auto cut = event_surface::loop_export_file_name(longUtf8, "L", 1, false);
    EXPECT_LE(cut.size(), 255u);
    EXPECT_EQ(cut.substr(cut.size() - 4), ".wav");
    const std::string stem = cut.substr(0, cut.size() - 4);
    EXPECT_EQ(stem.size() % 2, 0u) << "no é is split";
    EXPECT_EQ(stem, longUtf8.substr(0, stem.size()));

    const auto numbered = event_surface::numbered_file_name(cut, 12);
    EXPECT_LE(numbered.size(), 255u);
    EXPECT_EQ(numbered.substr(numbered.size() - 9), " (12).wav");
}

class LoopExport : public testing::Test
{
protected:
    /// An audio take of `seconds` of a click at 120 decoded from a sox file.
    std::shared_ptr<Audio::Clip> audioTake(int take, double seconds = 2.0)
    {
        const auto file = vyr::test::one_shot(scratch / ("take" + std::to_string(counter++) + ".wav"), seconds);
        auto clip = std::make_shared<Audio::Clip>(s.song.clipRegistry, take);
        clip->importFile(file.string(), nullptr);
        clip->take = take;
        return clip;
    }
    std::shared_ptr<Midi::Clip> midiTake(int take)
    {
        auto clip = std::make_shared<Midi::Clip>(s.song.clipRegistry, take);
        clip->edit_events([](Midi::EventSequence& events) {
            events.push_back({ 0.0, Midi::Message::inline_message(0x90, 60, 100) });
            events.push_back({ 1.5, Midi::Message::inline_message(0x80, 60, 0) });
        });
        return clip;
    }
    static event_surface::existing_files_answer never(const std::vector<std::string>&)
    {
        ADD_FAILURE() << "asked without an existing file";
        return event_surface::existing_files_answer::cancel;
    }

    vyr::test::ScoreSong s;
    fs::path scratch = vyr::test::fresh_folder("export scratch");
    fs::path folder = vyr::test::fresh_folder("export");
    int counter = 0;
};

TEST_F(LoopExport, OneFilePerDistinctTakeAndNameReadBackBySoxiAndMidicsv)
{
    const auto audio = audioTake(3, 1.5);
    const auto midi = midiTake(2);
    // The record loop and two play loops of it select one take under one name.
    const auto plan = event_surface::plan_loop_export({ { audio, "Bass", "Verse" }, { audio, "Bass", "Verse" },
                                                        { midi, "Keys", "Chorus" }, { audio, "Bass", "Verse" } });
    ASSERT_EQ(plan.size(), 2u);
    const auto outcome = event_surface::write_loop_export(folder.string(), plan, never);
    EXPECT_TRUE(outcome.failed.empty());
    ASSERT_EQ(outcome.written.size(), 2u);

    const auto wav = folder / "Bass - Verse - Take 3.wav";
    EXPECT_EQ(soxi_samples(wav), 1.5 * 44100);
    const auto csv = run_tool("midicsv " + quoted(folder / "Keys - Chorus - Take 2.mid"));
    ASSERT_EQ(csv.status, 0) << csv.output;
    EXPECT_NE(csv.output.find("0, Note_on_c, 0, 60, 100"), std::string::npos) << csv.output;
    EXPECT_NE(csv.output.find("720, Note_off_c, 0, 60, 0"), std::string::npos) << csv.output;
}

TEST_F(LoopExport, TwoTakesUnderOneNameAreToldApart)
{
    // A split record loop keeps its name on both pieces: their takes must not replace each other.
    const auto first = audioTake(1, 1.0);
    const auto second = audioTake(1, 2.0);
    const auto plan = event_surface::plan_loop_export({ { first, "Drums", "Loop" }, { second, "Drums", "Loop" } });
    ASSERT_EQ(plan.size(), 2u);
    const auto outcome = event_surface::write_loop_export(folder.string(), plan, never);
    ASSERT_EQ(outcome.written.size(), 2u);
    EXPECT_TRUE(fs::exists(folder / "Drums - Loop - Take 1.wav"));
    EXPECT_TRUE(fs::exists(folder / "Drums - Loop - Take 1 (2).wav"));
    const auto a = soxi_samples(folder / "Drums - Loop - Take 1.wav");
    const auto b = soxi_samples(folder / "Drums - Loop - Take 1 (2).wav");
    EXPECT_EQ(std::min(a, b), 44100);
    EXPECT_EQ(std::max(a, b), 2 * 44100);
}

TEST_F(LoopExport, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const auto take = audioTake(4, 1.0);
    const auto plan = event_surface::plan_loop_export({ { take, "Vox", "Hook" } });
    const auto target = folder / "Vox - Hook - Take 4.wav";
    write_bytes(target, { 'm', 'i', 'n', 'e' });

    std::vector<std::string> asked;
    auto answer = [&](event_surface::existing_files_answer a) {
        return [&, a](const std::vector<std::string>& names) {
            asked = names;
            return a;
        };
    };
    auto outcome = event_surface::write_loop_export(folder.string(), plan, answer(event_surface::existing_files_answer::cancel));
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(asked, std::vector<std::string> { "Vox - Hook - Take 4.wav" });
    EXPECT_EQ(vyr::test::read_bytes(target).size(), 4u) << "kept";

    outcome = event_surface::write_loop_export(folder.string(), plan, answer(event_surface::existing_files_answer::keep_both));
    EXPECT_EQ(outcome.written, std::vector<std::string> { (folder / "Vox - Hook - Take 4 (2).wav").string() });
    EXPECT_EQ(vyr::test::read_bytes(target).size(), 4u) << "kept";

    outcome = event_surface::write_loop_export(folder.string(), plan, answer(event_surface::existing_files_answer::replace));
    EXPECT_EQ(outcome.written, std::vector<std::string> { target.string() });
    EXPECT_GT(vyr::test::read_bytes(target).size(), 44u);

    const auto question = event_surface::existing_files_question_for({ "a.wav" });
    EXPECT_EQ(question.buttons, (std::vector<std::string> { "Replace", "Keep Both", "Cancel" }));
    EXPECT_NE(question.text.find("\"a.wav\" already exists"), std::string::npos);
}

TEST_F(LoopExport, AWriteThatFailsIsListedAndTheOthersAreStillWritten)
{
    const auto take = audioTake(1, 1.0);
    const auto other = midiTake(1);
    fs::create_directory(folder / "Busy - L - Take 1.wav"); // a folder where the file should go
    const auto plan = event_surface::plan_loop_export({ { take, "Busy", "L" }, { other, "Free", "L" } });
    const auto outcome = event_surface::write_loop_export(folder.string(), plan,
        [](const std::vector<std::string>&) { return event_surface::existing_files_answer::replace; });
    ASSERT_EQ(outcome.failed.size(), 1u);
    EXPECT_EQ(outcome.failed[0].path, (folder / "Busy - L - Take 1.wav").string());
    EXPECT_EQ(outcome.written, std::vector<std::string> { (folder / "Free - L - Take 1.mid").string() });

    const auto gone = event_surface::write_loop_export((folder / "no such folder").string(), plan, never);
    EXPECT_EQ(gone.failed.size(), 2u);
    EXPECT_TRUE(gone.written.empty());
}

} // namespace
