#include "model/audio_file_decoder.h"
#include "model/guid.h"
#include "model/midi_clip.h"
#include "tests/model/media_tools.h"
#include "tests/model/score_fixture.h"
#include "tests/support/environment.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <thread>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using Midi::Message;
using vyr::test::quoted;
using vyr::test::run_tool;

Message on(int note, int velocity = 100, int channel = 1) { return Message::inline_message(std::uint8_t(0x90 + channel - 1), std::uint8_t(note), std::uint8_t(velocity)); }
Message off(int note, int channel = 1) { return Message::inline_message(std::uint8_t(0x80 + channel - 1), std::uint8_t(note), 0); }

TEST(MidiMessage, LengthChannelAndKind)
{
    struct Case { std::vector<std::uint8_t> bytes; std::size_t size; int channel; bool noteOn; bool noteOff; };
    for (const auto& c : { Case { { 0x93, 60, 100 }, 3, 4, true, false }, Case { { 0x90, 60, 0 }, 3, 1, false, true },
                           Case { { 0x8f, 60, 0 }, 3, 16, false, true }, Case { { 0xc2, 5 }, 2, 3, false, false },
                           Case { { 0xd0, 5, 9 }, 2, 1, false, false }, Case { { 0xe1, 0, 64 }, 3, 2, false, false },
                           Case { { 0xf2, 1, 2 }, 3, -1, false, false }, Case { { 0xf3, 1 }, 2, -1, false, false },
                           Case { { 0xf8 }, 1, -1, false, false }, Case { { 0xb0, 7 }, 2, 1, false, false },
                           Case { { 0xf0, 1, 2, 3, 0xf7, 9 }, 5, -1, false, false } })
    {
        const auto m = Message::from_bytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(m.size(), c.size) << int(c.bytes[0]);
        EXPECT_EQ(m.channel(), c.channel) << int(c.bytes[0]);
        EXPECT_EQ(m.is_note_on(), c.noteOn) << int(c.bytes[0]);
        EXPECT_EQ(m.is_note_off(), c.noteOff) << int(c.bytes[0]);
    }
    EXPECT_EQ(sizeof(Message), 8u);
    EXPECT_EQ(Message::emptyMsg.size(), 0u);
}

TEST(MidiMessage, SystemExclusiveLivesOnTheHeapAndCopiesDeeply)
{
    const std::uint8_t bytes[] = { 0xf0, 0x7e, 0x01, 0xf7 };
    auto m = Message::from_bytes(bytes, sizeof bytes);
    ASSERT_TRUE(m.is_heap());
    Message copy = m;
    m = on(60);
    EXPECT_EQ(copy.bytes(), (std::vector<std::uint8_t> { 0xf0, 0x7e, 0x01, 0xf7 }));
    EXPECT_TRUE(copy.is_well_formed());
    EXPECT_FALSE(m.is_heap());
}

TEST(MidiMessage, PitchNamesAndOrder)
{
    for (const auto& [note, name] : { std::pair { 60, "C5" }, { 0, "C0" }, { 127, "G10" }, { 61, "C#5" }, { 59, "B4" } })
        EXPECT_EQ(on(note).pitchName(), name);
    const std::uint8_t clock[] = { 0xf8 };
    EXPECT_LT(Message::from_bytes(clock, 1), on(1)) << "shorter first";
    EXPECT_LT(off(60), on(60));
    EXPECT_LT(on(60, 10), on(60, 11));
    EXPECT_FALSE(on(60) < on(60));

    Midi::EventSequence events;
    events.insert({ 1.0, on(62) });
    events.insert({ 1.0, off(61) });
    events.insert({ 0.5, on(64) });
    events.insert({ 1.0, Message::inline_message(0xc0, 3) });
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].message, on(64));
    EXPECT_EQ(events[1].message, Message::inline_message(0xc0, 3)) << "equal times: the shorter message first";
    EXPECT_EQ(events[2].message, off(61));
    EXPECT_EQ(events[3].message, on(62));
}

TEST(MidiMessage, WellFormedness)
{
    const auto check = [](std::vector<std::uint8_t> bytes) { return Message::from_bytes(bytes.data(), bytes.size()).is_well_formed(); };
    EXPECT_TRUE(check({ 0x90, 60, 100 }));
    EXPECT_FALSE(check({ 0x90, 60, 200 })) << "a data byte above 127";
    EXPECT_FALSE(check({ 0x90, 60 })) << "missing byte";
    EXPECT_FALSE(check({ 60, 100 })) << "no status";
    EXPECT_FALSE(check({ 0xf0, 1, 2 })) << "System Exclusive without its end";
}

using vyr::test::mido_file;

class MidiClipTest : public testing::Test
{
protected:
    std::shared_ptr<Midi::Clip> clip(int take = 0) { return std::make_shared<Midi::Clip>(s.song.clipRegistry, take); }

    /// The events of one imported track as (time, bytes).
    std::vector<std::pair<double, std::vector<std::uint8_t>>> imported(const fs::path& file, int track = 0)
    {
        auto c = clip();
        std::atomic<double> progress { 0 };
        c->importMidiFileTrack(file.string(), track, progress);
        EXPECT_EQ(progress.load(), 0.0);
        std::vector<std::pair<double, std::vector<std::uint8_t>>> events;
        for (const auto& e : c->events())
            events.emplace_back(e.time, e.message.bytes());
        return events;
    }

    vyr::test::ScoreSong s;
    fs::path folder = vyr::test::fresh_folder("midi");
};

using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::pair<double, Bytes>>;

TEST_F(MidiClipTest, ImportMergesOverlappingNotesAndDropsOrphans)
{
    struct Case { const char* what; const char* track; Events expected; };
    for (const auto& c : {
             Case { "two note-ons, one note-off", R"([["on",60,0,0],["on",60,480,0],["off",60,960,0]])",
                    { { 1.0, { 0x90, 60, 100 } }, { 2.0, { 0x80, 60, 0 } } } },
             Case { "and a later note-off", R"([["on",60,0,0],["on",60,480,0],["off",60,960,0],["off",60,1440,0]])",
                    { { 1.0, { 0x90, 60, 100 } }, { 3.0, { 0x80, 60, 0 } } } },
             Case { "a note of no length and a lone note-off", R"([["off",62,0,0],["on",60,480,0],["off",60,480,0]])", {} },
             Case { "a note-on without its note-off", R"([["on",60,0,0]])", {} },
             Case { "velocity 0 ends a note", R"([["on",60,0,0],["on0",60,240,0]])",
                    { { 0.0, { 0x90, 60, 100 } }, { 0.5, { 0x90, 60, 0 } } } },
             Case { "other channels are other notes", R"([["on",60,0,0],["on",60,0,1],["off",60,480,1],["off",60,960,0]])",
                    { { 0.0, { 0x90, 60, 100 } }, { 0.0, { 0x91, 60, 100 } }, { 1.0, { 0x81, 60, 0 } }, { 2.0, { 0x80, 60, 0 } } } },
             Case { "controllers, programs and bends stay; tempo does not move notes",
                    R"([["tempo",250000,0,0],["pgm",5,0,0],["cc",90,240,0],["bend",-8192,480,0],["on",64,480,0],["off",64,960,0]])",
                    { { 0.0, { 0xc0, 5 } }, { 0.5, { 0xb0, 7, 90 } }, { 1.0, { 0x90, 64, 100 } }, { 1.0, { 0xe0, 0, 0 } }, { 2.0, { 0x80, 64, 0 } } } },
         })
    {
        const auto file = mido_file(folder / "case.mid", std::string("[") + c.track + "]");
        EXPECT_EQ(imported(file), c.expected) << c.what;
    }
}

TEST_F(MidiClipTest, FormatZeroWithRunningStatusAndAnotherDivision)
{
    const auto file = mido_file(folder / "zero.mid", R"([[["on",60,0,0],["on",64,0,0],["off",60,48,0],["off",64,96,0]]])", 0, 96);
    // mido writes repeated status bytes as running status.
    const auto bytes = vyr::test::read_bytes(file);
    const Bytes runningOn { 0x00, 0x40, 0x64 };
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), runningOn.begin(), runningOn.end()), bytes.end());
    EXPECT_EQ(imported(file), (Events { { 0.0, { 0x90, 60, 100 } }, { 0.0, { 0x90, 64, 100 } }, { 0.5, { 0x80, 60, 0 } }, { 1.0, { 0x80, 64, 0 } } }));
}

TEST_F(MidiClipTest, ImportingAFileLeavesItsLastTrackAndName)
{
    const auto file = mido_file(folder / "three_tracks.mid",
                               R"([[["on",60,0,0],["off",60,480,0]], [["on",62,0,0],["off",62,480,0]], [["on",67,480,0],["off",67,960,0]]])");
    auto c = clip(4);
    c->importFile(file.string(), nullptr);
    EXPECT_EQ(c->name(), "three_tracks 3");
    EXPECT_EQ(c->take, 0);
    const auto events = c->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, on(67));
    EXPECT_EQ(events[0].time, 1.0);
    EXPECT_EQ(c->length(), 2.0);

    std::atomic<double> progress { 0 };
    c->importMidiFileTrack(file.string(), 3, progress);
    EXPECT_EQ(progress.load(), 0.5) << "no fourth track";
    EXPECT_EQ(c->events().size(), 2u);
}

TEST_F(MidiClipTest, WrittenFilesAreReadBackByMidoAndMidicsv)
{
    auto c = clip();
    const auto file = folder / "clip.mid";
    c->exportFile(file.string());
    EXPECT_EQ(c->length(), 0.0);
    const std::string dump = R"(
import mido, sys
f = mido.MidiFile(sys.argv[1])
print(f.type, len(f.tracks), f.ticks_per_beat)
for m in f.tracks[0]: print(m.type, m.time, getattr(m, 'note', ''))
)";
    auto result = run_tool(std::string(vyr::test::python) + " -c \"" + dump + "\" " + quoted(file));
    EXPECT_EQ(result.output, "1 1 480\nend_of_track 0 \n");

    c->edit_events([](Midi::EventSequence& events) {
        events.insert({ 1.5, on(60) });
        events.insert({ 1.5, on(64) });
        events.insert({ 2.5 + 1.0 / 960, off(60) }); // tick 1200.5: halves go to even
        events.insert({ 3.5 + 1.0 / 960, off(64) }); // tick 1680.5
    });
    c->exportFile(file.string());
    c->exportFile(file.string()); // the file holds the clip once, not twice
    result = run_tool(std::string(vyr::test::python) + " -c \"" + dump + "\" " + quoted(file));
    EXPECT_EQ(result.output, "1 1 480\nnote_on 720 60\nnote_on 0 64\nnote_off 480 60\nnote_off 480 64\nend_of_track 0 \n");
    const auto bytes = vyr::test::read_bytes(file);
    const Bytes runningStatus { 0x00, 0x40, 0x64 }; // the second note-on without its status byte
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), runningStatus.begin(), runningStatus.end()), bytes.end());

    const auto csv = run_tool("midicsv " + quoted(file));
    EXPECT_EQ(csv.status, 0) << csv.output;
    EXPECT_NE(csv.output.find("0, 0, Header, 1, 1, 480"), std::string::npos) << csv.output;
    EXPECT_NE(csv.output.find("1, 720, Note_on_c, 0, 60, 100"), std::string::npos) << csv.output;
    EXPECT_EQ(csv.output.find("Tempo"), std::string::npos) << "no tempo events are written";
}

TEST_F(MidiClipTest, MediaFileIsReadWithTheClip)
{
    s.song.set_folder(vyr::test::fresh_folder("song"));
    fs::create_directories(s.song.folder() / "midi");
    auto c = clip(2);
    c->edit_events([](Midi::EventSequence& events) { events.insert({ 0.25, on(61) }), events.insert({ 0.75, off(61) }); });
    c->write_media(s.song.folder());
    const auto element = c->write();
    EXPECT_EQ(element->getStringAttribute("clipType"), "1");
    const auto expected = c->events();
    const auto file = c->sequenceFile();
    EXPECT_EQ(file.getFullPathName().toStdString(), (s.song.folder() / "midi" / (qv::guid::toString(c->id()) + ".mid")).string());
    c.reset();
    Midi::Clip loaded(element.get());
    EXPECT_EQ(loaded.events(), expected);
    EXPECT_EQ(loaded.take, 2);

    fs::remove(file.getFullPathName().toStdString());
    Midi::Clip missing(element.get());
    EXPECT_TRUE(missing.events().empty());
}

TEST_F(MidiClipTest, EveryWriteLeavesTheFileHoldingTheEventsAsTheyAreNow)
{
    s.song.set_folder(vyr::test::fresh_folder("song"));
    fs::create_directories(s.song.folder() / "midi");
    auto c = clip();
    c->provide_room(8);
    const auto file = s.song.folder() / "midi" / (qv::guid::toString(c->id()) + ".mid");
    const auto inode = [](const fs::path& at) {
        struct stat info {};
        return ::stat(at.c_str(), &info) == 0 ? info.st_ino : ino_t {};
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool rewritten;
    };
    const Step steps[] {
        { "first write", [&] { c->edit_events([](Midi::EventSequence& e) { e.insert({ 0.0, on(60) }), e.insert({ 1.0, off(60) }); }); }, true },
        { "unchanged", [] {}, false },
        { "a pitch changed, the same size",
          [&] {
              c->edit_events([](Midi::EventSequence& e) {
                  e.clear();
                  e.insert({ 0.0, on(62) }), e.insert({ 1.0, off(62) });
              });
          },
          true },
        { "an event recorded live", [&] { ASSERT_TRUE(c->try_insert_live({ 2.0, on(64) })); }, true },
        { "replaced behind the program's back",
          [&] {
              const auto other = s.song.folder() / "other";
              vyr::test::write_bytes(other, std::vector<unsigned char>(fs::file_size(file), 7));
              fs::rename(other, file);
          },
          true },
    };
    for (const auto& step : steps)
    {
        step.change();
        const auto before = inode(file); // a rewrite renames a new file over it
        c->write_media(s.song.folder());
        const auto expected = folder / "expected.mid";
        Midi::write_midi_file(expected, c->events());
        EXPECT_EQ(vyr::test::read_bytes(file), vyr::test::read_bytes(expected)) << step.what;
        EXPECT_EQ(inode(file) != before, step.rewritten) << step.what;
    }
}

TEST_F(MidiClipTest, NotesByPitchPairOnsWithOffs)
{
    auto c = clip();
    c->edit_events([](Midi::EventSequence& events) {
        events.insert({ 0.0, on(60) });
        events.insert({ 0.5, on(60) });   // while 60 sounds: ignored
        events.insert({ 1.0, off(60, 2) }); // another channel still ends it
        events.insert({ 2.0, on(62) });   // never ends
        events.insert({ 3.0, on(64) });
        events.insert({ 3.0, off(64) });  // at its own start: does not end it
        events.insert({ 4.0, off(64) });
        events.insert({ 5.0, Message::inline_message(0xb0, 64, 127) });
    });
    const auto notes = c->note_sequence();
    ASSERT_EQ(notes[60].size(), 1u);
    EXPECT_EQ(notes[60][0].start, 0.0);
    EXPECT_EQ(notes[60][0].end, 1.0);
    ASSERT_EQ(notes[62].size(), 1u);
    EXPECT_EQ(notes[62][0].end, DBL_MAX);
    ASSERT_EQ(notes[64].size(), 1u);
    EXPECT_EQ(notes[64][0].end, 4.0);
    std::size_t total = 0;
    for (const auto& line : notes)
        total += line.size();
    EXPECT_EQ(total, 3u);
}

TEST_F(MidiClipTest, TheAudioThreadNeverWaitsForTheEvents)
{
    auto c = clip();
    c->edit_events([](Midi::EventSequence& events) { events.reserve(8); });
    const auto before = c->lastModified();
    std::atomic<bool> holding { false };
    std::atomic<bool> release { false };
    std::thread view([&] {
        c->edit_events([&](Midi::EventSequence&) {
            holding = true;
            while (!release.load())
                std::this_thread::yield();
        });
    });
    while (!holding.load())
        std::this_thread::yield();
    EXPECT_FALSE(c->try_insert_live({ 0.0, on(60) }));
    release = true;
    view.join();
    EXPECT_TRUE(c->try_insert_live({ 0.0, on(60) }));
    EXPECT_EQ(c->events().size(), 1u);
    EXPECT_GE(c->lastModified(), before);
}

TEST_F(MidiClipTest, AFullTakeGrowsOnlyIntoStorageTheMainThreadProvided)
{
    auto c = clip();
    c->edit_events([](Midi::EventSequence& events) { events.reserve(4); });
    const auto fill = [&](double from, std::size_t count) {
        std::size_t inserted = 0;
        for (std::size_t i = 0; i < count; ++i)
            inserted += c->try_insert_live({ from + static_cast<double>(i), on(60) }) ? 1 : 0;
        return inserted;
    };
    EXPECT_EQ(fill(0.0, 6), 4u); // full: refused rather than grown
    EXPECT_EQ(c->capacity(), 4u);

    c->provide_room(100);
    EXPECT_EQ(c->capacity(), 4u); // made ready, not yet moved into
    EXPECT_TRUE(c->try_insert_live({ 2.5, on(61) }));
    EXPECT_EQ(c->capacity(), 104u); // the provided storage, not the library's doubling
    EXPECT_EQ(fill(10.0, 99), 99u);
    EXPECT_FALSE(c->try_insert_live({ 200.0, on(60) }));

    const auto events = c->events();
    ASSERT_EQ(events.size(), 104u);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    EXPECT_EQ(events[3], (Midi::TimedMessage { 2.5, on(61) }));

    // Plenty of room left: nothing is made ready.
    auto roomy = clip();
    roomy->edit_events([](Midi::EventSequence& events) { events.reserve(64); });
    roomy->provide_room(16);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(roomy->try_insert_live({ 0.0, on(60) }));
    EXPECT_FALSE(roomy->try_insert_live({ 0.0, on(60) }));
}

TEST_F(MidiClipTest, CloneCopiesTheEvents)
{
    auto c = clip(6);
    c->edit_events([](Midi::EventSequence& events) { events.insert({ 0.0, on(60) }); });
    c->offset = 2.0;
    const auto copy = c->clone(s.song.clipRegistry);
    auto* midi = dynamic_cast<Midi::Clip*>(copy.get());
    ASSERT_NE(midi, nullptr);
    EXPECT_NE(midi->id(), c->id());
    EXPECT_EQ(midi->take, 6);
    EXPECT_EQ(midi->offset.load(), 0.0);
    EXPECT_EQ(midi->events(), c->events());
    EXPECT_EQ(midi->parent(), &s.song.clipRegistry);
}

/// A hand-made standard MIDI file: header with the given division, one track.
Bytes smf(std::uint16_t division, const Bytes& track)
{
    Bytes file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, std::uint8_t(division >> 8), std::uint8_t(division) };
    file.insert(file.end(), { 'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(track.size()) });
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

TEST_F(MidiClipTest, BadFilesAreRejectedOrTheirBadEventsSkipped)
{
    const Bytes goodNote { 0, 0x90, 62, 64, 0x60, 0x80, 62, 0, 0, 0xff, 0x2f, 0 };
    struct Case { const char* what; Bytes content; };
    for (const auto& c : { Case { "division 0", smf(0, goodNote) }, Case { "empty", {} },
                           Case { "garbage", Bytes(300, 0x33) }, Case { "header cut short", Bytes { 'M', 'T', 'h', 'd', 0, 0 } } })
    {
        const auto file = folder / "bad.mid";
        vyr::test::write_bytes(file, c.content);
        auto target = clip();
        target->edit_events([](Midi::EventSequence& events) { events.insert({ 0.0, on(1) }); });
        std::atomic<double> progress { 0 };
        target->importMidiFileTrack(file.string(), 0, progress);
        EXPECT_EQ(progress.load(), 0.5) << c.what;
        EXPECT_EQ(target->events().size(), 1u) << c.what << ": unchanged";
        EXPECT_THROW(target->importFile(file.string(), nullptr), Audio::ClipReadException) << c.what;
    }

    // A note-on whose velocity byte is above 127 is skipped; the good note stays.
    const auto file = folder / "bytes.mid";
    vyr::test::write_bytes(file, smf(96, { 0, 0x90, 60, 0xc8, 0, 0x90, 62, 64, 0x60, 0x80, 62, 0, 0, 0xff, 0x2f, 0 }));
    const auto events = imported(file);
    for (const auto& [time, bytes] : events)
        for (std::size_t i = 1; i < bytes.size(); ++i)
            EXPECT_LT(bytes[i], 0x80);
    EXPECT_NE(std::find(events.begin(), events.end(), std::pair { 1.0, Bytes { 0x80, 62, 0 } }), events.end());
}

TEST_F(MidiClipTest, SystemExclusiveIsLeftOutWhateverItsLength)
{
    const auto file = folder / "sysex.mid";
    vyr::test::write_bytes(file, smf(96, { 0, 0xf0, 2, 0x01, 0xf7,             // three bytes with the 0xF0
                                           0, 0xf0, 1, 0xf7,                   // two
                                           0, 0xf0, 4, 0x7e, 0x01, 0x02, 0xf7, // five
                                           0, 0xc0, 5, 0, 0xff, 0x2f, 0 }));
    EXPECT_EQ(imported(file), (Events { { 0.0, { 0xc0, 5 } } }));
}

} // namespace
