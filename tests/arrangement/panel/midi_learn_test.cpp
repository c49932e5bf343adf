// MIDI learn with messages written into the inputs' histories as the audio
// thread writes them, and a clock the test moves.
#include "arrangement/panel/midi_learn.h"
#include "audio/automation_track_processor.h"
#include "audio/midi_port.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace event_surface;
using Midi::Message;

/// Writes a message into a port's history as the input's processor does: entry, then count.
void arrive(Audio::MidiPort& port, std::int64_t stamp, const Message& m)
{
    const auto count = port.historyCount.load(std::memory_order_relaxed);
    port.history[count % Audio::MidiPort::historySize] = { stamp, m };
    port.historyCount.store(count + 1, std::memory_order_release);
}

class Learn : public testing::Test
{
protected:
    Learn()
        : track(song.song->create_track(Audio::Track::control)),
          processor(static_cast<Audio::AutomationTrackProcessor&>(*track.processor()))
    {
    }

    std::vector<learn_input> inputs() { return { { a, &portA }, { b, &portB } }; }

    learn_session::outcome learn_now(std::int64_t opened_at)
    {
        learn_session session(opened_at, [this] { return now; });
        return session.step(inputs(), processor, log);
    }

    vyr::test::offline_song song;
    Audio::Track& track;
    Audio::AutomationTrackProcessor& processor;
    Audio::MidiPort portA, portB;
    // Stand-ins for the terminals: the learn step and the filter only store their addresses.
    Audio::Terminal* const a = reinterpret_cast<Audio::Terminal*>(&portA);
    Audio::Terminal* const b = reinterpret_cast<Audio::Terminal*>(&portB);
    std::chrono::system_clock::time_point now {};
    std::ostringstream log;
};

TEST_F(Learn, ANoteTwoControllersAndADuplicate)
{
    arrive(portA, 100, Message::inline_message(0x90, 60, 100));
    EXPECT_EQ(learn_now(50), learn_session::outcome::learned);
    arrive(portB, 200, Message::inline_message(0xB0, 7, 64));
    EXPECT_EQ(learn_now(150), learn_session::outcome::learned);
    arrive(portB, 300, Message::inline_message(0xB3, 8, 1));
    EXPECT_EQ(learn_now(250), learn_session::outcome::learned);
    // The same key on another input and channel, and a poly pressure on it, are known already.
    arrive(portB, 400, Message::inline_message(0x85, 60, 0));
    EXPECT_EQ(learn_now(350), learn_session::outcome::known);
    arrive(portA, 500, Message::inline_message(0xA0, 60, 5));
    EXPECT_EQ(learn_now(450), learn_session::outcome::known);

    const auto filter = processor.filter();
    ASSERT_EQ(filter.size(), 3u);
    EXPECT_EQ(std::get<Audio::Terminal*>(filter[0].terminal), a);
    EXPECT_EQ(source_message_text(filter[0].message), "Note C5");
    EXPECT_EQ(std::get<Audio::Terminal*>(filter[1].terminal), b);
    EXPECT_EQ(source_message_text(filter[1].message), "CC 7");
    EXPECT_EQ(source_message_text(filter[2].message), "CC 8");

    processor.forget(1);
    const auto after = processor.filter();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(source_message_text(after[0].message), "Note C5");
    EXPECT_EQ(source_message_text(after[1].message), "CC 8");
}

TEST_F(Learn, WaitsForNewChannelMessagesAndGivesUpAfterTenSeconds)
{
    arrive(portA, 100, Message::inline_message(0x90, 60, 100));
    arrive(portA, 120, Message::inline_message(0xF8));
    arrive(portB, 130, Message::from_bytes(std::vector<std::uint8_t> { 0xF0, 1, 2, 0xF7 }.data(), 4));
    learn_session session(100, [this] { return now; });
    EXPECT_EQ(session.step(inputs(), processor, log), learn_session::outcome::waiting)
        << "stamps up to the opening, clock and SysEx are ignored";
    now += std::chrono::seconds(10);
    EXPECT_EQ(session.step(inputs(), processor, log), learn_session::outcome::waiting);
    now += std::chrono::microseconds(1);
    EXPECT_EQ(session.step(inputs(), processor, log), learn_session::outcome::timed_out);
    EXPECT_TRUE(processor.filter().empty());
    EXPECT_EQ(log.str(), "");
}

TEST_F(Learn, TheNewestMessageOfTheLastInputWins)
{
    arrive(portA, 100, Message::inline_message(0xB0, 1, 0));
    arrive(portB, 110, Message::inline_message(0xB0, 2, 0));
    arrive(portB, 120, Message::inline_message(0xC0, 9));
    arrive(portA, 130, Message::inline_message(0xB0, 3, 0));
    EXPECT_EQ(learn_now(0), learn_session::outcome::learned);
    ASSERT_EQ(processor.filter().size(), 1u);
    EXPECT_EQ(source_message_text(processor.filter()[0].message), "PgmChg 9");
    // Every accepted message was logged, input by input.
    EXPECT_EQ(log.str(), "100\nCC: 1; value: 0\n130\nCC: 3; value: 0\n110\nCC: 2; value: 0\n120\nPgmChg: 9\n");
}

TEST_F(Learn, OnlyTheLast256AreKept)
{
    for (int i = 0; i < 300; ++i)
        arrive(portA, 1000 + i, Message::inline_message(0xB0, static_cast<std::uint8_t>(i % 100), 0));
    std::ostringstream records;
    const auto found = scan_learn_histories({ { a, &portA } }, 0, records);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->message.data1(), 299 % 100);
    EXPECT_EQ(records.str().rfind("1044\n", 0), 0u) << "the oldest kept is message 44";
}

TEST(LearnLog, RecordsAsTheLogWritesThem)
{
    struct Case { Message m; std::string line; };
    const Case cases[] = {
        { Message::inline_message(0xB0, 7, 127), "CC: 7; value: 1" },
        { Message::inline_message(0xB0, 7, 64), "CC: 7; value: 0.503937" },
        { Message::inline_message(0xC2, 5), "PgmChg: 5" },
        { Message::inline_message(0x93, 60, 127), "Note: 60; Chan: 4; on; velocity:1" },
        { Message::inline_message(0x90, 61, 0), "Note: 61; Chan: 1; off; velocity:0" },
        { Message::inline_message(0x80, 62, 64), "Note: 62; Chan: 1; off; velocity:0.503937" },
        { Message::inline_message(0xE1, 0x10, 0x7F), "Unimplemented message: status=e1; data1=10; data2=7f" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(learn_log_record(42, c.m), "42\n" + c.line + "\n");
    EXPECT_EQ(learn_prompt_text(true), "press any pedal");
    EXPECT_EQ(learn_prompt_hint(false), "(or slider, or expression pedal)");
    EXPECT_EQ(source_message_text(Message::inline_message(0xE0, 0, 64)), "");
}

} // namespace
