#include "model/guid.h"
#include "model/loop.h"
#include "model/realtime_thread.h"
#include "model/unheld_release.h"
#include "model/xml_values.h"
#include "tests/model/score_fixture.h"
#include "tests/support/realtime_probe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

using Score::Loop;
using Score::Region;

std::shared_ptr<Loop> asLoop(const std::shared_ptr<Region>& region)
{
    return std::dynamic_pointer_cast<Loop>(region);
}

class LoopTest : public testing::Test
{
protected:
    vyr::test::ScoreSong s;
};

TEST_F(LoopTest, TheAudioThreadFilesTakesWithoutWaitingForTheTakeLock)
{
    namespace probe = vyr::test::realtime_probe;
    const auto loop = asLoop(s.add(0, 4, Region::RecordLoop));
    constexpr int recorded = 300;
    std::vector<std::shared_ptr<vyr::test::PlainClip>> clips;
    for (int i = 0; i < recorded; ++i)
        clips.push_back(s.clip(i));
    std::atomic<bool> done { false };
    // Each take waits for the main thread to have read the history once more:
    // takes come far faster than a loop's passes, but never faster than the
    // history can follow.
    std::atomic<long> mainReads { 0 };
    probe::tally seen;
    int otherViews = 0;
    std::thread audio([&] {
        const Utility::RealtimeScope realtime;
        auto& self = probe::thread::current();
        (void)self.take();
        std::vector<std::shared_ptr<Score::Clip>> handedBack;
        handedBack.reserve(recorded);
        for (int i = 0; i < recorded; ++i)
        {
            for (const long read = mainReads.load(); mainReads.load() == read;)
                std::this_thread::yield();
            std::shared_ptr<Score::Clip> back;
            {
                const probe::watching watch(self);
                back = loop->record_take(clips[static_cast<std::size_t>(i)]);
                // Its own view changes at once, whether the history could follow yet or not.
                if (loop->current_take() != clips[static_cast<std::size_t>(i)])
                    ++otherViews;
            }
            handedBack.push_back(std::move(back));
        }
        seen = self.take();
        done = true;
    });
    // Meanwhile the main thread reads the history under its lock, again and again.
    while (!done)
    {
        (void)loop->takes();
        (void)loop->current_take();
        ++mainReads;
    }
    audio.join();
    loop->settle();

    EXPECT_EQ(seen.locks, 0u) << "the audio thread waited for the take lock";
    EXPECT_EQ(seen.allocations + seen.frees, 0u);
    EXPECT_EQ(otherViews, 0);
    const auto takes = loop->takes();
    ASSERT_EQ(takes.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(takes[i], clips[recorded - 1 - i]) << "the takes arrive in the order they were recorded";
}

TEST_F(LoopTest, MakeRegionGivesEachKindItsClassAndName)
{
    struct Case { Region::Type type; const char* name; bool isLoop; };
    for (const auto& c : { Case { Region::RecordLoop, "Loop", true }, Case { Region::PlayLoop, "R", true },
                           Case { Region::AutomationCapture, "AutomRegion", false },
                           Case { Region::AutomationScript, "AutomRegion", false } })
    {
        const auto region = Region::make_region(&s.track.regions, { 0, 4 }, c.type, "x", 0.5, true, false, true, 2);
        EXPECT_EQ(region->name(), c.name);
        EXPECT_EQ(region->regionType(), c.type);
        EXPECT_EQ(region->parent(), &s.track.regions);
        EXPECT_EQ(asLoop(region) != nullptr, c.isLoop);
        EXPECT_EQ(region->type(), Application::ObjectType::loop);
    }
    const auto loop = asLoop(Region::make_region(nullptr, { 0, 4 }, Region::PlayLoop, "rec", 0.5, false, true, false, -3));
    EXPECT_EQ(loop->recordLoopName, "rec");
    EXPECT_EQ(loop->playOffset.load(), 0.5);
    EXPECT_FALSE(loop->playLooped.load());
    EXPECT_TRUE(loop->locked.load());
    EXPECT_FALSE(loop->tempoAdjust.load());
    EXPECT_EQ(loop->pitchChgSemis.load(), -3);
    EXPECT_FALSE(loop->retrigger.load());
    EXPECT_EQ(loop->CCOrPgmValue.load(), -1);
    EXPECT_TRUE(loop->takes().empty());
}

TEST_F(LoopTest, TakeHistoryKeepsSevenNewestFirst)
{
    const auto loop = asLoop(s.add(0, 4, Region::RecordLoop));
    std::vector<std::shared_ptr<vyr::test::PlainClip>> clips;
    for (int i = 0; i < 8; ++i)
        clips.push_back(s.clip(i));
    std::weak_ptr<vyr::test::PlainClip> oldest = clips[0];
    for (const auto& clip : clips)
        loop->performance(clip);
    clips[0].reset();

    const auto takes = loop->takes();
    ASSERT_EQ(takes.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(takes[i], clips[7 - i]);
    // Held elsewhere when it left, the take is released on the main thread once it is not.
    EXPECT_FALSE(oldest.expired());
    Utility::release_unheld();
    EXPECT_TRUE(oldest.expired());

    // The current take again changes nothing; an older one moves to the front.
    loop->performance(clips[7]);
    EXPECT_EQ(loop->takes(), takes);
    loop->performance(clips[4]);
    const auto moved = loop->takes();
    ASSERT_EQ(moved.size(), 7u);
    EXPECT_EQ(moved[0], clips[4]);
    EXPECT_EQ(moved[1], clips[7]);
    EXPECT_EQ(moved[2], clips[6]);
    EXPECT_EQ(moved[3], clips[5]);
    EXPECT_EQ(moved[4], clips[3]);

    clips[7]->offset = 1.25;
    loop->performance(clips[7]);
    EXPECT_EQ(loop->play_offset(), 1.25);
    loop->performance(nullptr);
    EXPECT_TRUE(loop->takes().empty());
    EXPECT_EQ(loop->play_offset(), 0.0);
}

TEST_F(LoopTest, PlayOffsetWrapsIntoTheRecordLoop)
{
    s.add(0, 4, Region::RecordLoop, "Rec");
    const auto looped = asLoop(s.add(4, 8, Region::PlayLoop, "P1", "Rec"));
    const auto unlooped = asLoop(s.add(8, 12, Region::PlayLoop, "P2", "Rec"));
    unlooped->playLooped = false;
    struct Case { double offset; double looped; double unlooped; };
    for (const auto& c : { Case { 9, 1, 9 }, Case { -1, 3, -1 }, Case { 4, 0, 4 }, Case { 2.5, 2.5, 2.5 } })
    {
        looped->play_offset(c.offset);
        unlooped->play_offset(c.offset);
        EXPECT_EQ(looped->play_offset(), c.looped) << c.offset;
        EXPECT_EQ(unlooped->play_offset(), c.unlooped) << c.offset;
    }
    looped->play_offset(std::nan(""));
    EXPECT_EQ(looped->play_offset(), 2.5);
}

TEST_F(LoopTest, PlayOffsetOfARecordLoopIsItsTakesAndCannotBeSet)
{
    const auto record = asLoop(s.add(0, 4, Region::RecordLoop));
    record->play_offset(3.0);
    EXPECT_EQ(record->playOffset.load(), 0.0);
    EXPECT_EQ(record->play_offset(), 0.0);
}

TEST_F(LoopTest, ARecordLoopOfNoLengthLeavesTheOffsetAlone)
{
    s.add(0, 0, Region::RecordLoop, "Rec");
    const auto play = asLoop(s.add(0, 4, Region::PlayLoop, "P", "Rec"));
    play->play_offset(5.0);
    EXPECT_EQ(play->play_offset(), 5.0);
}

TEST_F(LoopTest, MovingTheEdgesOfARecordLoopDropsItsTakes)
{
    struct Case { const char* what; void (*edit)(Loop&); bool keeps; };
    for (const auto& c : { Case { "left by 0", [](Loop& l) { l.splice_left(0); }, true },
                           Case { "right to the same length", [](Loop& l) { l.splice_right(4); }, true },
                           Case { "left by 1", [](Loop& l) { l.splice_left(1); }, false },
                           Case { "right to 3", [](Loop& l) { l.splice_right(3); }, false } })
    {
        const auto loop = asLoop(Region::make_region(nullptr, { 0, 4 }, Region::RecordLoop, "", 0, true, false, true, 0));
        loop->performance(s.clip());
        loop->panic_take(s.clip());
        c.edit(*loop);
        EXPECT_EQ(loop->current_take() != nullptr, c.keeps) << c.what;
        EXPECT_EQ(loop->panic_take() != nullptr, c.keeps) << c.what;
    }
}

TEST_F(LoopTest, MovingTheLeftEdgeOfAPlayLoopKeepsItsMaterialInPlace)
{
    s.add(0, 4, Region::RecordLoop, "Rec");
    const auto play = asLoop(s.add(4, 8, Region::PlayLoop, "P", "Rec"));
    play->performance(s.clip());
    play->play_offset(1.0);
    play->splice_left(1.5);
    EXPECT_EQ(play->play_offset(), 2.5);
    play->splice_right(1.0);
    EXPECT_NE(play->current_take(), nullptr);
}

TEST_F(LoopTest, APlayLoopFindsTheNearestEarlierRecordLoopOfItsName)
{
    const auto far = asLoop(s.add(0, 2, Region::RecordLoop, "Rec"));
    s.add(2, 3, Region::RecordLoop, "Other");
    const auto near = asLoop(s.add(3, 4, Region::RecordLoop, "Take"));
    const auto play = asLoop(s.add(4, 8, Region::PlayLoop, "P", "Take"));
    s.add(8, 12, Region::RecordLoop, "Late");

    EXPECT_EQ(play->rec_loop(), near);
    play->recordLoopName = "Rec"; // past the nearer loops of other names
    EXPECT_EQ(play->rec_loop(), far);
    {
        Score::RegionSequence::Locker locker(s.track.regions);
        EXPECT_EQ(play->rec_loop(locker), far);
    }
    play->recordLoopName = "Late"; // only later: not found
    EXPECT_EQ(play->rec_loop(), nullptr);
}

TEST_F(LoopTest, RecLoopAnswersItselfForItsOwnMaterial)
{
    const auto record = asLoop(s.add(0, 4, Region::RecordLoop));
    EXPECT_EQ(record->rec_loop(), record);
    const auto play = asLoop(s.add(4, 8, Region::PlayLoop));
    EXPECT_EQ(play->rec_loop(), nullptr);
    EXPECT_FALSE(play->imported());
    play->performance(s.clip());
    EXPECT_EQ(play->rec_loop(), play);
    EXPECT_TRUE(play->imported());

    Loop unshared(Application::Object::genRandomId(), "Loop", nullptr, { 0, 1 }, Region::RecordLoop, "", 0, true,
                  false, true, 0);
    EXPECT_THROW(unshared.rec_loop(), std::bad_weak_ptr);
}

TEST_F(LoopTest, AnOverlappingOrLaterRegionIsNotTheRecordLoop)
{
    s.add(0, 4, Region::RecordLoop, "Rec");
    const auto play = asLoop(s.add(2, 6, Region::PlayLoop, "P", "Rec")); // overlaps Rec
    EXPECT_EQ(play->rec_loop(), nullptr);
}

TEST_F(LoopTest, CloneSharesTakesButNotTheLooperSettings)
{
    const auto loop = asLoop(s.add(1, 5, Region::RecordLoop, "Verse"));
    const auto clip = s.clip();
    loop->performance(clip);
    loop->panic_take(s.clip());
    loop->retrigger = true;
    loop->CCOrPgmValue = 130;
    loop->pitchChgSemis = 4;
    const auto copy = asLoop(loop->clone());
    EXPECT_NE(copy->id(), loop->id());
    EXPECT_EQ(copy->name(), "Verse");
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->time(), (qv::interval<double> { 1, 5 }));
    EXPECT_EQ(copy->current_take(), clip);
    EXPECT_EQ(copy->panic_take(), loop->panic_take());
    EXPECT_EQ(copy->pitchChgSemis.load(), 4);
    EXPECT_FALSE(copy->retrigger.load());
    EXPECT_EQ(copy->CCOrPgmValue.load(), -1);
}

TEST_F(LoopTest, RecordingNeedsARecordingSongWithThePositionInside)
{
    const auto record = asLoop(s.add(2, 4, Region::RecordLoop));
    const auto play = asLoop(s.add(4, 8, Region::PlayLoop));
    auto& transport = *s.song.transport;
    transport.position = *Audio::Transport::beatsToSamples(3.0, 120.0);
    EXPECT_FALSE(record->recording());
    transport.record();
    EXPECT_TRUE(record->recording());
    transport.position = *Audio::Transport::beatsToSamples(4.0, 120.0);
    EXPECT_FALSE(record->recording()) << "the end is outside";
    transport.position = *Audio::Transport::beatsToSamples(5.0, 120.0);
    EXPECT_FALSE(play->recording());
}

TEST_F(LoopTest, RecordLoopsAtAPositionExcludeOneThatBeginsThere)
{
    const auto a = s.add(0, 2, Region::RecordLoop, "A");
    const auto b = s.add(2, 4, Region::RecordLoop, "B");
    s.add(4, 6, Region::PlayLoop, "C");
    std::vector<std::string> found;
    Score::RegionSequence::Locker locker(s.track.regions);
    for (double at : { 1.0, 2.0, 3.0, 5.0 })
        Score::for_each_record_loop_at(locker, at, [&](Loop& loop) { found.push_back(loop.name()); });
    EXPECT_EQ(found, (std::vector<std::string> { "A", "B" }));
}

TEST_F(LoopTest, XmlRoundTripKeepsFlagsCurrentAndPanicTakes)
{
    const auto current = s.clip(1);
    const auto older = s.clip(2);
    const auto panic = s.clip(3);
    s.song.clipRegistry.clips = { older, current, panic };
    const auto loop = asLoop(s.add(0.5, 4, Region::PlayLoop, "Groove", "Rec"));
    loop->performance(older);
    loop->performance(current);
    loop->panic_take(panic);
    loop->playOffset = 0.1;
    loop->playLooped = false;
    loop->locked = true;
    loop->tempoAdjust = false;
    loop->pitchChgSemis = -7;
    loop->retrigger = true;
    loop->CCOrPgmValue = 64;

    const auto element = loop->write();
    EXPECT_EQ(element->getTagName(), "loop");
    EXPECT_EQ(element->getStringAttribute("playOffset"), "0.10000000000000000555");
    EXPECT_EQ(element->getChildByName("Doubleinterval")->getStringAttribute("begin"), "0.5");
    EXPECT_EQ(element->getChildByName("Doubleinterval")->getStringAttribute("end"), "4");
    EXPECT_EQ(element->getFirstChildElement()->getTagName(), "Doubleinterval");

    Score::RegionSequence::Locker(s.track.regions).clear();
    const auto read = asLoop(Score::read_region(*element));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id(), loop->id());
    EXPECT_EQ(read->parent(), &s.track.regions);
    EXPECT_EQ(read->name(), "Groove");
    EXPECT_EQ(read->time(), (qv::interval<double> { 0.5, 4 }));
    EXPECT_EQ(read->regionType(), Region::PlayLoop);
    EXPECT_EQ(read->recordLoopName, "Rec");
    EXPECT_EQ(read->playOffset.load(), 0.1);
    EXPECT_FALSE(read->playLooped.load());
    EXPECT_TRUE(read->locked.load());
    EXPECT_FALSE(read->tempoAdjust.load());
    EXPECT_EQ(read->pitchChgSemis.load(), -7);
    EXPECT_TRUE(read->retrigger.load());
    EXPECT_EQ(read->CCOrPgmValue.load(), 64);
    // Only the current take is kept in the file.
    EXPECT_EQ(read->takes(), (std::vector<std::shared_ptr<Score::Clip>> { current }));
    EXPECT_EQ(read->panic_take(), panic);
}

std::unique_ptr<juce::XmlElement> parsed(const std::string& text)
{
    auto element = juce::parseXML(juce::String(text));
    if (element == nullptr)
        ADD_FAILURE() << "not XML: " << text;
    return element;
}

TEST_F(LoopTest, LoopElementsWithMissingOrLegacyParts)
{
    const auto regionsId = qv::guid::toString(s.track.regions.id());
    const auto clip = s.clip(5);
    s.song.clipRegistry.clips = { clip };
    const auto clipId = qv::guid::toString(clip->id());

    // Absent values read as their documented defaults; the interval's tag in any case.
    auto bare = asLoop(Score::read_region(*parsed("<loop parent=\"" + regionsId + "\"><DOUBLEINTERVAL begin=\"1\" end=\"2\"/></loop>")));
    EXPECT_EQ(bare->regionType(), Region::RecordLoop);
    EXPECT_EQ(bare->time(), (qv::interval<double> { 1, 2 }));
    EXPECT_TRUE(bare->playLooped.load());
    EXPECT_FALSE(bare->tempoAdjust.load());
    EXPECT_FALSE(bare->locked.load());
    EXPECT_EQ(bare->CCOrPgmValue.load(), -1);
    EXPECT_EQ(bare->pitchChgSemis.load(), 0);
    EXPECT_EQ(bare->current_take(), nullptr);

    // Malformed numbers give the defaults too; a span written backwards is turned round.
    auto malformed = asLoop(Score::read_region(*parsed(
        "<loop regionType=\"1\" playOffset=\"x\" pitchChgSemis=\"99999999999\" CCOrPgmValue=\"\"><Doubleinterval begin=\"8\" end=\"inf\"/></loop>")));
    EXPECT_EQ(malformed->regionType(), Region::PlayLoop);
    EXPECT_EQ(malformed->playOffset.load(), 0.0);
    EXPECT_EQ(malformed->pitchChgSemis.load(), 0);
    EXPECT_EQ(malformed->CCOrPgmValue.load(), -1);
    EXPECT_EQ(malformed->time(), (qv::interval<double> { 0, 8 }));

    // The legacy current take, used only without a "performance" child; an unknown id gives none.
    auto legacy = asLoop(Score::read_region(*parsed("<loop parent=\"" + regionsId + "\"><Doubleinterval/><x name=\"mru_clips_\"><_" + clipId.substr(1)
                                                    + "/></x></loop>")));
    EXPECT_EQ(legacy->current_take(), nullptr) << "a tag that is no id";
    legacy = asLoop(Score::read_region(*parsed("<loop parent=\"" + regionsId + "\"><Doubleinterval/><x name=\"mru_clips_\"><c" + clipId
                                               + "/></x><PERFORMANCE id=\"" + clipId + "\"/></loop>")));
    EXPECT_EQ(legacy->current_take(), clip);

    // The legacy record-loop reference names a live loop.
    const auto named = s.add(0, 1, Region::RecordLoop, "Chorus");
    auto referring = asLoop(Score::read_region(*parsed("<loop regionType=\"1\" recordLoop=\"" + qv::guid::toString(named->id())
                                                       + "\" recordLoopName=\"Other\"><Doubleinterval/></loop>")));
    EXPECT_EQ(referring->recordLoopName, "Chorus");

    EXPECT_THROW(Score::read_region(*parsed("<loop regionType=\"0\"/>")), std::runtime_error);
}

} // namespace
