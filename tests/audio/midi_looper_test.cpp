// MIDI tracks through the device callback: live notes recorded into a take,
// takes played back quantised with their notes ended at stops and loop ends,
// and note repeat at a note value with swing and accents.
#include "audio/looper.h"
#include "audio/midi_track_processor.h"
#include "audio/track.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Audio::TransportCommand;
using Midi::Message;
using Score::Region;

constexpr double rate = 44100.0;
constexpr int n = 256;
/// One block in beats at 120 bpm: the resolution of a block's MIDI as the track publishes it.
constexpr double blockBeats = n * 2.0 / rate;

struct Sent
{
    double beat; // the block's first beat
    Message message;
};

class MidiTrack : public testing::Test
{
protected:
    MidiTrack() : track(s.song->create_track(Audio::Track::midi))
    {
        s.song->endBeats = 100000.0;
        processor().prepareTakes();
    }

    Audio::MidiTrackProcessor& processor() { return *static_cast<Audio::MidiTrackProcessor*>(track.processor()); }
    double beat() { return static_cast<double>(s.transport().position.load()) * 2.0 / rate; }
    std::int64_t samples(double beats) { return std::llround(beats * rate / 2.0); }

    std::shared_ptr<Score::Loop> loop(double begin, double end)
    {
        auto region = Region::make_region(&track.regions, { begin, end }, Region::RecordLoop, {}, 0.0, true, false, false, 0);
        Score::RegionSequence::Locker(track.regions).push_back(region);
        return std::static_pointer_cast<Score::Loop>(region);
    }

    /// A take of timed messages made the loop's current one.
    std::shared_ptr<Midi::Clip> take(Score::Loop& loop, const std::vector<std::pair<double, Message>>& events)
    {
        auto clip = std::make_shared<Midi::Clip>(s.song->clipRegistry, 1);
        clip->edit_events([&](Midi::EventSequence& sequence) {
            for (const auto& [time, message] : events)
                sequence.insert({ time, message });
        });
        loop.performance(clip);
        return clip;
    }

    /// Runs blocks until the play position reaches `until` beats, keeping what the track sent.
    void runTo(double until, int limit = 20000)
    {
        for (int i = 0; i < limit && beat() < until; ++i)
            step();
    }
    void step()
    {
        const double at = beat();
        s.block(n);
        for (const auto& event : track.outputEvents)
            sent.push_back({ at, event.message });
    }
    void start(double from, TransportCommand kind = TransportCommand::Play)
    {
        s.transport().position = samples(from);
        s.post(kind);
        step();
    }

    /// Stops and runs the blocks until the track has seen the stop.
    void stop()
    {
        s.post(TransportCommand::Stop);
        for (int i = 0; i < 4; ++i)
            step();
    }

    std::vector<Sent> noteOns() const { return filter(true); }
    std::vector<Sent> noteOffs() const { return filter(false); }
    std::vector<Sent> filter(bool on) const
    {
        std::vector<Sent> out;
        for (const auto& e : sent)
            if (on ? e.message.is_note_on() : e.message.is_note_off())
                out.push_back(e);
        return out;
    }

    vyr::test::offline_song s { rate, n };
    Audio::Track& track;
    std::vector<Sent> sent;
};

TEST_F(MidiTrack, LiveNotesRecordIntoANewTakeAtTheirBeatsAndPassThrough)
{
    auto record = loop(4.0, 8.0);
    start(0.0, TransportCommand::Record);
    runTo(4.9);
    const double on = beat() - 4.0;
    ASSERT_TRUE(processor().push(Message::inline_message(0x90, 60, 100)));
    runTo(5.6);
    const double off = beat() - 4.0;
    ASSERT_TRUE(processor().push(Message::inline_message(0x80, 60, 0)));
    runTo(9.0);

    const auto clip = std::dynamic_pointer_cast<Midi::Clip>(record->current_take());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->take, s.transport().nextTake.load());
    const auto events = clip->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].time, on, 1e-9);
    EXPECT_EQ(events[0].message, Message::inline_message(0x90, 60, 100));
    EXPECT_NEAR(events[1].time, off, 1e-9);
    // Heard while recorded: the key went through to the instrument, and ended.
    ASSERT_EQ(noteOns().size(), 1u);
    ASSERT_EQ(noteOffs().size(), 1u);
    EXPECT_NEAR(noteOffs()[0].beat - 4.0, off, 1e-9);
}

TEST_F(MidiTrack, RecordingNeverWaitsForABusyTakeNorGrowsAFullOne)
{
    auto record = loop(4.0, 100.0);
    start(0.0, TransportCommand::Record);
    runTo(4.5);
    const auto clip = std::dynamic_pointer_cast<Midi::Clip>(record->current_take());
    ASSERT_NE(clip, nullptr);

    // A view reads the take while a key is played: the blocks go on, the note waits and then lands at its beat.
    std::atomic<bool> holding { false }, release { false };
    std::thread view([&] {
        clip->read_events([&](const Midi::EventSequence&) {
            holding = true;
            while (!release.load())
                std::this_thread::yield();
        });
    });
    while (!holding.load())
        std::this_thread::yield();
    const double on = beat() - 4.0;
    ASSERT_TRUE(processor().push(Message::inline_message(0x90, 60, 100)));
    for (int i = 0; i < 3; ++i)
        step();
    release = true;
    view.join();
    step();
    auto events = clip->events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].time, on, 1e-9);

    // More events than a fresh take holds: the audio thread fills it and keeps the rest waiting ...
    constexpr int blocks = 25, perBlock = 200;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < perBlock; ++i)
            ASSERT_TRUE(processor().push(Message::inline_message(0xB0, 1, static_cast<std::uint8_t>(i % 128))));
        step();
    }
    const std::size_t fresh = clip->capacity();
    EXPECT_EQ(clip->events().size(), fresh);
    EXPECT_LT(fresh, static_cast<std::size_t>(blocks * perBlock));
    // ... until the main thread's refill has made larger storage ready.
    processor().prepareTakes();
    step();
    events = clip->events();
    EXPECT_EQ(events.size(), static_cast<std::size_t>(blocks * perBlock + 1));
    EXPECT_GT(clip->capacity(), fresh);
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    EXPECT_FALSE(processor().looper().lostEvents.load());
}

TEST_F(MidiTrack, TakesPlayQuantisedByNoteValueAndAmount)
{
    struct Case { float noteValue; float amount; double expected; };
    // 1/16 is step 8 of 14, 1/4 step 4, Off step 0; a raw onset at 0.9 beats.
    const float sixteenth = Score::MetricValue { 1, 16 }.toAutomationValue();
    const float quarter = Score::MetricValue { 1, 4 }.toAutomationValue();
    for (const auto c : { Case { sixteenth, 1.0f, 1.0 }, Case { sixteenth, 0.5f, 0.95 }, Case { quarter, 1.0f, 1.0 },
                          Case { 0.0f, 1.0f, 0.9 }, Case { quarter, 0.0f, 0.9 } })
    {
        sent.clear();
        Score::RegionSequence::Locker(track.regions).clear();
        auto record = loop(4.0, 8.0);
        take(*record, { { 0.9, Message::inline_message(0x90, 62, 90) }, { 1.4, Message::inline_message(0x80, 62, 0) } });
        processor().chain().setParameter(0, c.noteValue);
        processor().chain().setParameter(1, c.amount);
        start(2.0);
        runTo(7.0);
        stop();
        const auto ons = noteOns();
        ASSERT_EQ(ons.size(), 1u) << c.noteValue << " " << c.amount;
        EXPECT_NEAR(ons[0].beat, 4.0 + c.expected, blockBeats) << c.noteValue << " " << c.amount;
        EXPECT_EQ(ons[0].message.data1(), 62);
        // The note keeps its recorded length from where it was played.
        ASSERT_EQ(noteOffs().size(), 1u);
        EXPECT_NEAR(noteOffs()[0].beat - ons[0].beat, 0.5, 2 * blockBeats);
    }
}

TEST_F(MidiTrack, PlayedNotesEndAtAStopAndAtTheLoopsEnd)
{
    auto record = loop(4.0, 6.0);
    // A note without note-off would sound for 1.2 loop lengths; the loop's end and a stop end it first.
    take(*record, { { 1.5, Message::inline_message(0x90, 64, 90) } });
    start(3.0);
    runTo(7.0);
    ASSERT_EQ(noteOns().size(), 1u);
    ASSERT_EQ(noteOffs().size(), 1u);
    EXPECT_NEAR(noteOffs()[0].beat, 6.0, 2 * blockBeats);

    sent.clear();
    start(4.0);
    runTo(5.7);
    stop();
    ASSERT_EQ(noteOffs().size(), 1u);
    EXPECT_NEAR(noteOffs()[0].beat, 5.7, 3 * blockBeats);
}

TEST_F(MidiTrack, APedalHeldAtTheLoopsEndResetsControllersAndIsReleasedByAPlayedPedalUp)
{
    auto record = loop(4.0, 6.0);
    take(*record, { { 0.5, Message::inline_message(0xB0, 64, 127) } });
    start(3.5);
    runTo(6.5);
    const auto resets = [&] {
        int count = 0;
        for (const auto& e : sent)
            count += (e.message.status() & 0xF0) == 0xB0 && e.message.data1() >= 120;
        return count;
    };
    EXPECT_EQ(resets(), 48); // 123, 120 and 121 on every channel at the end
    EXPECT_TRUE(processor().looper().sustain());

    // A pedal-up played from a take clears it, so the next end resets nothing.
    sent.clear();
    take(*record, { { 0.5, Message::inline_message(0xB0, 64, 0) } });
    start(3.5);
    runTo(6.5);
    EXPECT_FALSE(processor().looper().sustain());
    EXPECT_EQ(resets(), 0);
}

TEST_F(MidiTrack, NoteRepeatPlaysTheNoteValueWithSwingAndAccents)
{
    struct Expected { double on; int velocity; };
    struct Case { Score::MetricValue value; float swing; std::vector<Expected> repeats; std::vector<double> offs; };
    // The key lands on the grid (beat 4), so the speed does not move the repeats.
    const Case cases[] = {
        { { 1, 16 }, 0.0f, { { 0.25, 80 }, { 0.5, 100 }, { 0.75, 80 } }, { 0.1875, 0.4375, 0.6875 } },
        { { 1, 8 }, 1.0f, { { 2.0 / 3.0, 80 }, { 1.0, 100 }, { 5.0 / 3.0, 80 } }, { 0.5, 2.0 / 3.0 + 0.25, 1.5 } },
    };
    for (const auto& c : cases)
    {
        sent.clear();
        processor().chain().setParameter(2, c.value.toAutomationValue());
        processor().chain().setParameter(3, c.swing);
        s.transport().position = samples(4.0);
        s.post(TransportCommand::Play);
        s.block(n); // the command's block
        ASSERT_TRUE(processor().push(Message::inline_message(0x90, 50, 100)));
        runTo(4.0 + c.repeats.back().on + 0.05);
        const auto ons = noteOns();
        ASSERT_EQ(ons.size(), c.repeats.size() + 1);
        EXPECT_NEAR(ons[0].beat, 4.0, 1e-9);
        for (std::size_t i = 0; i < c.repeats.size(); ++i)
        {
            EXPECT_NEAR(ons[i + 1].beat, 4.0 + c.repeats[i].on, blockBeats) << i;
            EXPECT_EQ(ons[i + 1].message.data2(), c.repeats[i].velocity) << i;
        }
        const auto offs = noteOffs();
        ASSERT_GE(offs.size(), c.offs.size());
        for (std::size_t i = 0; i < c.offs.size(); ++i)
            EXPECT_NEAR(offs[i].beat, 4.0 + c.offs[i], blockBeats) << i;
        ASSERT_TRUE(processor().push(Message::inline_message(0x80, 50, 0)));
        stop();
    }
}

} // namespace

namespace {

TEST_F(MidiTrack, ParametersAreTheEffectsInOrderAndTheirBlobRestoresThem)
{
    auto& p = processor();
    const auto& parameters = p.getParameters();
    ASSERT_EQ(parameters.size(), 5);
    const char* names[] = { "Quantize/Metric Value", "Quantize/Amount", "Note Repeat/Metric Value", "Note Repeat/Swing",
                            "Note Repeat/Speed" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(parameters[i]->getName(64), names[i]);
    EXPECT_EQ(p.chain().paramString(0), "1/16");
    EXPECT_EQ(p.chain().paramString(1), "1%");
    p.chain().setParameter(7, 0.5f); // outside every effect: nothing
    EXPECT_EQ(p.chain().parameter(7), 0.0f);
    EXPECT_EQ(p.chain().paramString(7), "");

    p.chain().setParameter(1, 0.25f);
    p.chain().setParameter(3, 0.5f);
    juce::MemoryBlock blob;
    p.getStateInformation(blob);
    Audio::MidiTrackProcessor other(s.transport(), track);
    other.setStateInformation(blob.getData(), static_cast<int>(blob.getSize()));
    EXPECT_EQ(other.chain().parameter(1), 0.25f);
    EXPECT_EQ(other.chain().parameter(3), 0.5f);

    // Any letter case of the tag is read; a missing value sets its parameter to 0.
    juce::XmlElement state("midiTrackProcessorSTATE");
    state.setAttribute("1", 0.75);
    juce::MemoryBlock partial;
    juce::AudioProcessor::copyXmlToBinary(state, partial);
    other.setStateInformation(partial.getData(), static_cast<int>(partial.getSize()));
    EXPECT_EQ(other.chain().parameter(1), 0.75f);
    EXPECT_EQ(other.chain().parameter(3), 0.0f);
}

TEST_F(MidiTrack, TheQueueRefusesWhatItCannotHoldAndDeliversTheRest)
{
    auto& p = processor();
    for (std::size_t i = 0; i < Audio::MidiTrackProcessor::queueSlots; ++i)
        ASSERT_TRUE(p.push(Message::inline_message(0xB0, 1, static_cast<std::uint8_t>(i % 128))));
    EXPECT_FALSE(p.push(Message::inline_message(0xB0, 2, 0)));
    step();
    // Every message arrives once; messages of one time leave in message order.
    ASSERT_EQ(sent.size(), Audio::MidiTrackProcessor::queueSlots);
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].message.data2(), i / 2) << i;
    EXPECT_TRUE(p.push(Message::inline_message(0xB0, 3, 0)));
}

} // namespace
