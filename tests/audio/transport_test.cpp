#include "application/document.h"
#include "audio/transport.h"
#include "model/guid.h"
#include "tests/support/offline_engine.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using Audio::Transport;
using Audio::TransportCommand;
using Audio::TransportState;

class TransportTest : public testing::Test
{
protected:
    void SetUp() override { Transport::defSampleRate = 44100.0; }
    void TearDown() override { Transport::defSampleRate = 44100.0; }

    vyr::test::offline_engine engine { 44100.0 };
};

/// A transport that belongs to no song.
Application::Document* const noSong = nullptr;

/// Posts and drains one command, as one block of the device callback would.
void run(Transport& transport, TransportCommand kind)
{
    ASSERT_TRUE(transport.postCommand(kind));
    transport.processCommands();
}

TEST_F(TransportTest, NewTransportTakesTheDeviceRateAndBecomesCurrent)
{
    engine.deviceRate = 48000.0;
    Transport transport(noSong, engine);
    EXPECT_EQ(Transport::defSampleRate.load(), 48000.0);
    EXPECT_EQ(engine.current.load(), &transport);
    EXPECT_EQ(Transport::playHead.owner.load(), &transport);
    EXPECT_EQ(transport.name(), "transport");
    EXPECT_EQ(transport.bpm.load(), 120.0);
    EXPECT_EQ(transport.cycleEnd.load(), DBL_MAX);
    EXPECT_EQ(transport.jumpAt.load(), DBL_MAX);
}

TEST_F(TransportTest, DestructionReleasesTheEngineAndThePlayHead)
{
    std::uint32_t node = 0;
    {
        Transport transport(noSong, engine);
        node = transport.processorNodeId;
    }
    EXPECT_EQ(engine.current.load(), nullptr);
    EXPECT_EQ(Transport::playHead.owner.load(), nullptr);
    ASSERT_EQ(engine.removedNodes.size(), 1u);
    EXPECT_EQ(engine.removedNodes[0], node);
}

TEST_F(TransportTest, DestroyingAnOlderTransportLeavesTheCurrentOneInPlace)
{
    auto older = std::make_unique<Transport>(noSong, engine);
    Transport newer(noSong, engine);
    older.reset();
    EXPECT_EQ(engine.current.load(), &newer);
    EXPECT_EQ(Transport::playHead.owner.load(), &newer);
}

struct StateCase
{
    const char* what;
    TransportCommand first;
    TransportCommand again;
    TransportState expected;
    int takes;
};

class TransportStateChange : public TransportTest, public testing::WithParamInterface<StateCase> {};

TEST_P(TransportStateChange, RepeatedCommandChangesNothing)
{
    const auto& c = GetParam();
    Transport transport(noSong, engine);
    run(transport, c.first);
    transport.position = 1000;
    run(transport, c.again);
    EXPECT_EQ(transport.state.load(), c.expected);
    EXPECT_EQ(transport.nextTake.load(), c.takes);
    EXPECT_EQ(transport.position.load(), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, TransportStateChange,
    testing::Values(StateCase { "play while playing", TransportCommand::Play, TransportCommand::Play, TransportState::Playing, 0 },
                    StateCase { "stop while stopped", TransportCommand::Stop, TransportCommand::Stop, TransportState::Stopped, 0 },
                    StateCase { "record while recording", TransportCommand::Record, TransportCommand::Record, TransportState::Recording, 1 },
                    StateCase { "record while playing counts a take", TransportCommand::Play, TransportCommand::Record, TransportState::Recording, 1 }));

TEST_F(TransportTest, APositionJumpCountsATakeOnlyWhileRecording)
{
    Transport transport(noSong, engine);
    run(transport, TransportCommand::Play);
    ASSERT_TRUE(transport.postCommand(TransportCommand::SetPositionBeats, 2.0));
    transport.processCommands();
    EXPECT_EQ(transport.position.load(), 44100);
    EXPECT_EQ(transport.nextTake.load(), 0);
    EXPECT_EQ(transport.positionChangeCount.load(), 1);

    run(transport, TransportCommand::Record);
    ASSERT_TRUE(transport.postCommand(TransportCommand::SetPositionSamples, std::int64_t { 7 }));
    transport.processCommands();
    EXPECT_EQ(transport.position.load(), 7);
    EXPECT_EQ(transport.nextTake.load(), 2);

    run(transport, TransportCommand::Stop);
    EXPECT_EQ(transport.positionChangeCount.load(), 0);
    EXPECT_EQ(transport.position.load(), 7);
}

TEST_F(TransportTest, TempoChangeKeepsTheBeatPosition)
{
    Transport transport(noSong, engine);
    transport.position = 88200;
    ASSERT_TRUE(transport.postCommand(TransportCommand::SetTempo, 60.0));
    transport.processCommands();
    EXPECT_EQ(transport.bpm.load(), 60.0);
    EXPECT_EQ(transport.position.load(), 176400);
    EXPECT_DOUBLE_EQ(transport.positionInBeats(), 4.0);
}

TEST_F(TransportTest, TempoCommandsAreHeldToTheSupportedRange)
{
    Transport transport(noSong, engine);
    for (const auto& [asked, expected] : { std::pair { 0.0, 60.0 }, { -5.0, 60.0 }, { 1000.0, 230.0 },
                                           { std::nan(""), 120.0 }, { 145.5, 145.5 } })
    {
        ASSERT_TRUE(transport.postCommand(TransportCommand::SetTempo, asked));
        transport.processCommands();
        EXPECT_EQ(transport.bpm.load(), expected) << asked;
    }
}

TEST_F(TransportTest, PositionBeatsIsHeldToTheSong)
{
    Application::Document song(Application::Object::genRandomId(), "song", nullptr, engine);
    song.startBeats = 4.0;
    song.endBeats = 8.0;
    Transport& transport = *song.transport;
    ASSERT_TRUE(transport.positionBeats(1.0));
    transport.processCommands();
    EXPECT_DOUBLE_EQ(transport.positionInBeats(), 4.0);
    ASSERT_TRUE(transport.positionBeats(100.0));
    transport.processCommands();
    EXPECT_DOUBLE_EQ(transport.positionInBeats(), 8.0);
    ASSERT_TRUE(transport.positionBeats(5.5));
    transport.processCommands();
    EXPECT_DOUBLE_EQ(transport.positionInBeats(), 5.5);
}

TEST_F(TransportTest, AFullRingRejectsWithoutWaitingAndRecoversOnceDrained)
{
    Transport transport(noSong, engine);
    for (std::size_t i = 0; i < Transport::ringSlots; ++i)
        ASSERT_TRUE(transport.postCommand(TransportCommand::SetPositionSamples, std::int64_t(i)));
    EXPECT_FALSE(transport.postCommand(TransportCommand::Play));
    transport.processCommands();
    // The 64 accepted commands all ran, in order; the rejected Play did not.
    EXPECT_EQ(transport.position.load(), 63);
    EXPECT_EQ(transport.positionChangeCount.load(), 64);
    EXPECT_EQ(transport.state.load(), TransportState::Stopped);
    EXPECT_TRUE(transport.postCommand(TransportCommand::Play));
}

TEST_F(TransportTest, AnotherTransportThatPlaysStopsThePreviousOwner)
{
    Transport first(noSong, engine);
    run(first, TransportCommand::Play);
    Transport second(noSong, engine);
    // Construction takes the play head without stopping the first...
    EXPECT_EQ(first.state.load(), TransportState::Playing);
    Transport::playHead.owner = &first;
    run(second, TransportCommand::Play);
    // ...but playing does.
    EXPECT_EQ(first.state.load(), TransportState::Stopped);
    EXPECT_EQ(Transport::playHead.owner.load(), &second);
}

TEST_F(TransportTest, PanicRequestIsClearedUnlessRecording)
{
    Transport transport(noSong, engine);
    int visits = 0;
    double at = -1;
    const auto visit = [&](double beats) { ++visits; at = beats; };

    transport.panic = 1;
    transport.handlePanic(visit);
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(transport.panic.load(), 0);

    run(transport, TransportCommand::Record);
    transport.position = 44100;
    transport.bpmSnapshot = 60.0;
    transport.panic = 1;
    transport.handlePanic(visit);
    EXPECT_EQ(visits, 1);
    EXPECT_DOUBLE_EQ(at, 1.0); // converted with the block's tempo snapshot
    EXPECT_EQ(transport.panic.load(), 0);
}

TEST_F(TransportTest, PlayHeadWithoutOwnerReportsAStoppedDefault)
{
    Transport::playHead.owner = nullptr;
    const auto info = *Transport::playHead.getPosition();
    EXPECT_EQ(*info.getBpm(), 120.0);
    EXPECT_EQ(info.getTimeSignature()->numerator, 4);
    EXPECT_EQ(info.getTimeSignature()->denominator, 4);
    EXPECT_EQ(*info.getTimeInSamples(), 0);
    EXPECT_EQ(*info.getPpqPosition(), 0.0);
    EXPECT_FALSE(info.getIsPlaying());
    EXPECT_FALSE(info.getIsRecording());
    EXPECT_FALSE(info.getIsLooping());
}

TEST_F(TransportTest, PlayHeadReportsBarsOfFourBeatsAndTheSongAsLoop)
{
    Application::Document song(Application::Object::genRandomId(), "song", nullptr, engine);
    song.numerator = 7;
    song.denominator = 8;
    song.endBeats = 64.0;
    Transport& transport = *song.transport;
    transport.position = 44100 * 5 / 2; // 5 beats at 120
    transport.stateSnapshot = TransportState::Recording;
    const auto info = *Transport::playHead.getPosition();
    EXPECT_EQ(info.getTimeSignature()->numerator, 7);
    EXPECT_EQ(info.getTimeSignature()->denominator, 8);
    EXPECT_DOUBLE_EQ(*info.getPpqPosition(), 5.0);
    EXPECT_DOUBLE_EQ(*info.getPpqPositionOfLastBarStart(), 4.0);
    EXPECT_DOUBLE_EQ(*info.getTimeInSeconds(), 2.5);
    EXPECT_TRUE(info.getIsPlaying());
    EXPECT_TRUE(info.getIsRecording());
    EXPECT_EQ(info.getLoopPoints()->ppqEnd, 64.0);

    transport.cycleEnabled = true;
    transport.cycleStart = 2.0;
    transport.cycleEnd = 6.0;
    const auto cycling = *Transport::playHead.getPosition();
    EXPECT_TRUE(cycling.getIsLooping());
    EXPECT_EQ(cycling.getLoopPoints()->ppqStart, 2.0);
    EXPECT_EQ(cycling.getLoopPoints()->ppqEnd, 6.0);
}

TEST_F(TransportTest, XmlRoundTripKeepsTempoPositionAndTake)
{
    Application::Document song(Application::Object::genRandomId(), "song", nullptr, engine);
    Transport& transport = *song.transport;
    ASSERT_TRUE(transport.postCommand(TransportCommand::SetTempo, 90.0));
    transport.processCommands();
    transport.position = 44100 * 3; // 4.5 beats at 90
    transport.nextTake = 5;
    const auto element = transport.write();
    EXPECT_EQ(element->getTagName(), "transport");
    EXPECT_EQ(element->getStringAttribute("bpm"), "90");
    EXPECT_EQ(element->getStringAttribute("position"), "4.5");
    EXPECT_EQ(element->getStringAttribute("parent"), juce::String(qv::guid::toString(song.id())));

    const auto id = transport.id();
    Transport::defSampleRate = 48000.0; // a loaded song keeps the device's rate
    song.transport.reset();
    Transport loaded(element.get(), engine);
    EXPECT_EQ(loaded.id(), id);
    EXPECT_EQ(loaded.parent(), &song);
    EXPECT_EQ(loaded.bpm.load(), 90.0);
    EXPECT_EQ(loaded.position.load(), 48000 * 3);
    EXPECT_EQ(loaded.nextTake.load(), 5);
    EXPECT_EQ(Transport::defSampleRate.load(), 48000.0);
}

TEST_F(TransportTest, XmlWithMissingOrBadValuesReadsTheDefaults)
{
    struct Case { const char* xml; double bpm; std::int64_t position; int take; };
    for (const auto& c : { Case { R"(<transport id="x" parent="root"/>)", 120.0, 0, 0 },
                           Case { R"(<transport bpm="0" position="4" nextTake="z"/>)", 60.0, 176400, 0 },
                           Case { R"(<transport bpm="abc" position="nan" nextTake="3"/>)", 120.0, 0, 3 },
                           Case { R"(<transport bpm="999" position="1e300"/>)", 230.0, 0, 0 },
                           Case { R"(<transport bpm="120" name="other" position="2"/>)", 120.0, 44100, 0 } })
    {
        const auto element = juce::parseXML(juce::String(c.xml));
        ASSERT_NE(element, nullptr);
        Transport loaded(element.get(), engine);
        EXPECT_EQ(loaded.bpm.load(), c.bpm) << c.xml;
        EXPECT_EQ(loaded.position.load(), c.position) << c.xml;
        EXPECT_EQ(loaded.nextTake.load(), c.take) << c.xml;
        EXPECT_EQ(loaded.name(), "transport");
        EXPECT_EQ(loaded.parent(), nullptr);
    }
}

} // namespace
