// Moving, duplicating and deleting lanes on a song view: the three lists in
// one order, the caret and the solos on their tracks, the delete question.
#include "application/song_package.h"
#include "ui_toolkit/stage_access.h"
#include "arrangement/lanes/track_leader.h"
#include "audio/channel.h"
#include "model/automation_region.h"
#include "model/loop.h"
#include "tests/arrangement/lane_view_fixture.h"

#include <algorithm>

namespace {

using Audio::Track;

struct LaneOperations : vyr::test::song_view_fixture
{
    void show_abcd()
    {
        show({ { Track::audio, "A" }, { Track::audio, "B" }, { Track::audio, "C" }, { Track::audio, "D" } });
    }
    Track& named(const std::string& name)
    {
        for (auto* l : surface().lanes())
            if (l->track.name() == name)
                return l->track;
        throw std::out_of_range(name);
    }
    /// The names of the soloed tracks, in lane order.
    std::string soloed() const
    {
        std::string names;
        for (auto* l : surface().lanes())
            if (l->track.solo.load())
                names += l->track.name();
        return names;
    }
    /// The track names in the order the song's autosave lists them, one letter per track.
    std::string autosaved_order() const
    {
        const auto file = Application::song_package::autosave_file(view->document().folder());
        const auto project = juce::parseXML(juce::File(file.string()));
        if (project == nullptr)
            return "no autosave";
        std::string names;
        for (const auto* list : project->getChildWithTagNameIterator("array"))
            if (list->getStringAttribute("name") == "tracks")
                for (const auto* track : list->getChildIterator())
                    names += track->getStringAttribute("name").toStdString();
        return names;
    }
    /// Runs an item of a lane's options menu.
    void choose(int lane_index, const std::string& text)
    {
        auto items = lane(lane_index).leader().options_menu();
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.text == text; });
        ASSERT_NE(item, items.end()) << text;
        item->handler.invoke(kiv::event {});
    }
};

TEST_F(LaneOperations, MovesOnABCDKeepTheCaretAndTheSolosOnTheirTracks)
{
    struct Case { char track; int index; std::string order; };
    const Case cases[] = { { 'A', 2, "BACD" }, { 'D', 1, "ADBC" }, { 'B', 1, "ABCD" }, { 'A', 99, "BCDA" } };
    for (const auto& c : cases)
    {
        show_abcd();
        lane(1).toggle_solo(); // B
        lane(3).toggle_solo(); // D
        ASSERT_EQ(soloed(), "BD");
        surface().caret(2, 4.0); // on C
        const auto undo_steps = kiv::detail::impl_of(stage()).undo.undo_stack.size();
        // A header drag moves its lane live: the header must keep receiving that drag.
        auto& moved = named(std::string(1, c.track));
        kiv::node* dragged = &surface().lane_of(moved.id())->leader();
        kiv::detail::impl_of(stage()).drag_receiver = dragged;

        surface().move_track_node(moved, c.index);
        EXPECT_EQ(kiv::detail::impl_of(stage()).drag_receiver, dragged) << c.track << " to " << c.index;
        kiv::detail::impl_of(stage()).drag_receiver = nullptr;
        EXPECT_EQ(lane_names(), c.order) << c.track << " to " << c.index;
        EXPECT_EQ(lane(surface().caret_lane()).track.name(), "C") << c.track << " to " << c.index;
        EXPECT_EQ(surface().caret_beat(), 4.0);
        expect_lists_agree();
        EXPECT_EQ(kiv::detail::impl_of(stage()).undo.undo_stack.size(), undo_steps) << "no undo step";
        EXPECT_EQ(autosaved_order(), c.order) << "the autosave is the only record of the move";

        // The next solo toggle replays the list: the same tracks stay soloed, and A joins them.
        lane(int(lane_names().find('A'))).toggle_solo();
        std::string expected = "ABD";
        std::string now;
        for (char t : c.order)
            if (expected.find(t) != std::string::npos)
                now += t;
        EXPECT_EQ(soloed(), now) << c.track << " to " << c.index;
        root->remove_child(view);
        view = nullptr;
    }
}

TEST_F(LaneOperations, DuplicateLandsBelowItsSourceAndKeepsItsSolo)
{
    show_abcd();
    lane(1).toggle_solo();
    lane(3).toggle_solo();
    choose(1, "Duplicate Track");
    EXPECT_EQ(lane_names(), "AB" + lane(2).track.name() + "CD");
    EXPECT_NE(lane(2).track.name(), "B") << "the copy gets a name of its own";
    EXPECT_EQ(lane(2).track.trackType(), Track::audio);
    expect_lists_agree();
    EXPECT_TRUE(lane(2).track.solo.load()) << "the copy of a soloed track is soloed";
    EXPECT_TRUE(lane(1).track.solo.load() && lane(4).track.solo.load());
    EXPECT_FALSE(lane(3).track.solo.load());
    // The solo list stays in step: unsoloing everything leaves nothing soloed.
    view->solo.unsolo_all(view->document());
    EXPECT_EQ(soloed(), "");
}

TEST_F(LaneOperations, DeleteAsksAndRecordsNoUndoStep)
{
    show_abcd();
    lane(2).toggle_solo(); // C
    lane(3).toggle_solo(); // D
    const auto steps = kiv::detail::impl_of(stage()).undo.undo_stack.size();
    answer = 1; // "Cancel"
    choose(1, "Delete Track");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].title, "Delete Track");
    EXPECT_EQ(questions[0].text, "Are you sure you want to delete \"B\"? This action cannot be undone!");
    EXPECT_EQ(questions[0].buttons, (std::vector<std::string> { "Delete Track", "Cancel" }));
    EXPECT_EQ(lane_names(), "ABCD");

    answer = 0;
    surface().caret(3, 0.0);
    choose(1, "Delete Track");
    EXPECT_EQ(lane_names(), "ACD");
    expect_lists_agree();
    EXPECT_EQ(kiv::detail::impl_of(stage()).undo.undo_stack.size(), steps);
    EXPECT_EQ(surface().caret_lane(), 2);
    EXPECT_EQ(soloed(), "CD");
    lane(0).toggle_solo();
    EXPECT_EQ(soloed(), "ACD") << "the solo list still names the right lanes";

    // Deleting every lane leaves the caret on lane 0.
    while (!surface().lanes().empty())
        surface().delete_track(lane(0));
    EXPECT_EQ(surface().caret_lane(), 0);
    EXPECT_TRUE(view->document().tracks.empty());
}

TEST_F(LaneOperations, ALaneDropWithAnEmptyDragRecordOnlyMovesTheDroppedLane)
{
    show_abcd();
    surface().trackDragCancel(false);
    surface().trackDragCancel(true);
    EXPECT_EQ(lane_names(), "ABCD");
    const auto children = surface().children.size();
    surface().trackDragEnd(&lane(0), 3);
    EXPECT_EQ(lane_names(), "BCAD");
    EXPECT_EQ(surface().children.size(), children) << "nothing inserted";
    surface().trackDragEnd(nullptr, 1);
    EXPECT_EQ(lane_names(), "BCAD");
    expect_lists_agree();
}

TEST_F(LaneOperations, DeletingATrackThatAutomationDrivesDropsOnlyThoseDestinations)
{
    show({ { Track::audio, "A" }, { Track::command, "Cmd" }, { Track::audio, "B" } });
    auto region = Score::Region::make_region(&lane(1).track.regions, { 0, 4 }, Score::Region::AutomationScript, "", 0, false, false, false, 0);
    auto& automation = dynamic_cast<Score::Automation::Region&>(*region);
    Score::Automation::Destination toA;
    toA.object = &lane(0).track;
    Score::Automation::Destination toB;
    toB.object = &lane(2).track;
    automation.destinations({ toA, toB });
    {
        Score::RegionSequence::Locker locker(lane(1).track.regions);
        locker.push_back(region);
    }
    Track* b = &lane(2).track;
    surface().delete_track(lane(0));
    const auto left = automation.destinations();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].object, b);
}

} // namespace
