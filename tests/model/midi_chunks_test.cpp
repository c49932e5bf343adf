// Reading the complete tracks of damaged MIDI files, made by mido and then cut.
#include "model/midi_chunks.h"
#include "model/midi_clip.h"
#include "tests/model/media_tools.h"
#include "tests/model/score_fixture.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

namespace fs = boost::filesystem;

namespace {

using vyr::test::mido_file;
using vyr::test::read_bytes;
using vyr::test::write_bytes;

/// A tempo track, two note tracks and an empty track.
const char* grooveTracks = R"([[["tempo",500000,0,0]],)"
                           R"([["on",60,0,0],["off",60,480,0],["on",62,480,0],["off",62,960,0]],)"
                           R"([["on",36,0,9],["off",36,240,9],["on",38,960,9],["off",38,1920,9]],)"
                           R"([]])";

std::size_t noteOns(const Midi::FileTrack& track)
{
    std::size_t n = 0;
    for (const auto& event : track)
        n += event.message.is_note_on() ? 1 : 0;
    return n;
}

class MidiChunks : public testing::Test
{
protected:
    fs::path folder = vyr::test::fresh_folder("chunks");
};

TEST_F(MidiChunks, AWholeFileReadsAsTheLibraryReadsIt)
{
    const auto file = mido_file(folder / "groove.mid", grooveTracks);
    const auto whole = Midi::read_midi_file_whole_tracks(file.string());
    const auto library = Midi::read_midi_file(file.string());
    ASSERT_TRUE(whole && library);
    ASSERT_EQ(whole->size(), 4u);
    ASSERT_EQ(library->size(), 4u);
    for (std::size_t t = 0; t < 4; ++t)
    {
        ASSERT_EQ((*whole)[t].size(), (*library)[t].size()) << t;
        for (std::size_t e = 0; e < (*whole)[t].size(); ++e)
        {
            EXPECT_EQ((*whole)[t][e].time, (*library)[t][e].time);
            EXPECT_EQ((*whole)[t][e].message.bytes(), (*library)[t][e].message.bytes());
        }
    }
    EXPECT_EQ(noteOns((*whole)[1]), 2u);
    EXPECT_DOUBLE_EQ((*whole)[2].back().time, 4.0);
}

TEST_F(MidiChunks, ATruncatedDownloadKeepsEveryCompleteTrackBeforeTheCut)
{
    const auto file = mido_file(folder / "groove.mid", R"([[["tempo",500000,0,0]],)"
                                                       R"([["on",60,0,0],["off",60,480,0]],)"
                                                       R"([["on",36,0,9],["off",36,240,9],["on",38,960,9],["off",38,1920,9]]])");
    auto bytes = read_bytes(file);
    bytes.resize(bytes.size() - 5); // the last track's end never arrived
    const auto cut = folder / "cut.mid";
    write_bytes(cut, bytes);

    EXPECT_FALSE(Midi::read_midi_file(cut.string())) << "the library refuses the file whole";
    const auto tracks = Midi::read_midi_file_whole_tracks(cut.string());
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 2u);
    EXPECT_EQ(noteOns((*tracks)[1]), 1u);

    vyr::test::ScoreSong s;
    Midi::Clip clip(s.song.clipRegistry, 0);
    std::atomic<double> progress { 0 };
    clip.importMidiFileTrack(cut.string(), 1, progress);
    EXPECT_DOUBLE_EQ(clip.length(), 1.0);
    EXPECT_EQ(clip.name(), "cut 2");
}

TEST_F(MidiChunks, ATrackWhoseEventsRunPastItsEndIsDroppedAlone)
{
    // Header, a track cut inside a note-on, then a whole track and an unknown chunk.
    const std::vector<unsigned char> bytes = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
        'M', 'T', 'r', 'k', 0, 0, 0, 3, 0x00, 0x90, 0x3C,
        'M', 'T', 'r', 'k', 0, 0, 0, 12, 0x00, 0x90, 0x40, 0x64, 0x83, 0x60, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F,
        'X', 'y', 'z', 'w', 0, 0, 0, 1, 0x00 };
    // The end-of-track meta event above lacks its length byte: add it and fix the chunk length.
    auto fixed = bytes;
    fixed.insert(fixed.begin() + 14 + 11 + 8 + 12, 0x00);
    fixed[14 + 11 + 7] = 13;
    const auto tracks = Midi::read_midi_data_whole_tracks(fixed.data(), fixed.size());
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 1u);
    EXPECT_EQ(noteOns(tracks->front()), 1u);
    EXPECT_DOUBLE_EQ(tracks->front().back().time, 1.0);

    // Without the fix the second track's meta event runs past its end too: nothing is left.
    const auto none = Midi::read_midi_data_whole_tracks(bytes.data(), bytes.size());
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(MidiChunks, WhatIsNoMidiFileGivesNothing)
{
    const std::vector<unsigned char> division0 = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0 };
    const std::vector<unsigned char> shortHeader = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0 };
    const std::vector<unsigned char> riff = { 'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96 };
    for (const auto* bytes : { &division0, &shortHeader, &riff })
        EXPECT_FALSE(Midi::read_midi_data_whole_tracks(bytes->data(), bytes->size()));
    EXPECT_FALSE(Midi::read_midi_file_whole_tracks((folder / "missing.mid").string()));
    EXPECT_FALSE(Midi::read_midi_file_whole_tracks(folder.string()));
}

TEST(MidiTrackEvents, RunningStatusSystemMessagesAndCutsTable)
{
    struct Case { std::vector<unsigned char> events; bool whole; };
    const Case cases[] = {
        { {}, true },
        { { 0x00, 0x90, 60, 100, 0x10, 62, 100 }, true },          // running status
        { { 0x00, 0xC0, 5, 0x00, 0xD0, 9 }, true },                // one data byte
        { { 0x00, 0xF0, 0x02, 0x7E, 0xF7 }, true },                // System Exclusive with its length
        { { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20 }, true },     // tempo
        { { 0x00, 0x62 }, false },                                  // data byte without a status
        { { 0x00, 0x90, 60 }, false },                              // cut inside a note-on
        { { 0x00, 0xFF, 0x51, 0x03, 0x07 }, false },                // cut inside a meta event
        { { 0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 2 }, false },    // a delta of five bytes
        { { 0x00, 0xF0, 0x05, 0x7E }, false },                      // System Exclusive longer than the chunk
        { { 0x00, 0x90, 60, 100, 0x00, 0xF7, 0x01, 0xF8, 0x00, 60, 1 }, false }, // running status ended by sysex
    };
    for (const auto& c : cases)
        EXPECT_EQ(Midi::track_events_are_whole(c.events.data(), c.events.size()), c.whole)
            << testing::PrintToString(c.events);
}

} // namespace
