// Regions on the surface's lanes, headless: lookups at boundaries, placing
// and naming, the note range of MIDI lanes, region looks, and region undo
// (the same objects back, a deleted track's step, a rebuild clearing the
// selection).
#include "arrangement/automation/automation_region_node.h"
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/region_look.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

using Shown = std::vector<std::tuple<std::string, double, double>>;
using Score::Region;
using Track = Audio::Track;
using vyr::test::surface_harness;

TEST(SurfaceRegions, LookupsAtBoundaries)
{
    surface_harness h({ Track::audio });
    auto& lane = h.lane(0);
    EXPECT_EQ(lane.region_at(4), nullptr) << "an empty lane";
    EXPECT_TRUE(lane.snap_regions().empty());
    h.place(0, 0, 4, Region::RecordLoop, "A");
    h.place(0, 4, 8, Region::RecordLoop, "B");
    ASSERT_NE(lane.region_at(4), nullptr);
    EXPECT_EQ(lane.region_at(4)->region()->name(), "B");
    EXPECT_EQ(lane.region_at(8), nullptr);
    auto [first, last] = lane.regions_during(4, 8);
    ASSERT_EQ(last - first, 1);
    EXPECT_EQ(static_cast<event_surface::RegionNode&>(**first).region()->name(), "B");
    auto [a, b] = lane.regions_during(0, 4);
    ASSERT_EQ(b - a, 1);
    EXPECT_EQ(static_cast<event_surface::RegionNode&>(**a).region()->name(), "A");

    const event_surface::details::RegionLocator exact { &h.surface(), lane.track.id(), 4.0 };
    EXPECT_NE(event_surface::resolve(exact), nullptr);
    const event_surface::details::RegionLocator off { &h.surface(), lane.track.id(), 4.0 + 1e-12 };
    EXPECT_EQ(event_surface::resolve(off), nullptr);
}

TEST(SurfaceRegions, TheFactoryPicksTheViewByLaneAndRegion)
{
    surface_harness h({ Track::audio, Track::midi, Track::command, Track::control });
    h.place(0, 0, 4);
    h.place(1, 0, 4);
    h.place(2, 0, 4, Region::AutomationScript);
    h.place(3, 0, 4, Region::AutomationScript);
    h.place(3, 4, 8, Region::AutomationCapture);
    EXPECT_NE(dynamic_cast<event_surface::AudioLoopNode*>(h.lane(0).region_at(1)), nullptr);
    EXPECT_NE(dynamic_cast<event_surface::MidiLoopNode*>(h.lane(1).region_at(1)), nullptr);
    auto* command = h.lane(2).region_at(1);
    EXPECT_NE(dynamic_cast<event_surface::Automation::RegionNode*>(command), nullptr);
    EXPECT_EQ(dynamic_cast<event_surface::Automation::ScriptedControlRegionNode*>(command), nullptr);
    EXPECT_NE(dynamic_cast<event_surface::Automation::ScriptedControlRegionNode*>(h.lane(3).region_at(1)), nullptr);
    auto* capture = h.lane(3).region_at(5);
    EXPECT_EQ(dynamic_cast<event_surface::Automation::ScriptedControlRegionNode*>(capture), nullptr);
    EXPECT_EQ(capture->border_color, event_surface::RegionNode::yellow);
    EXPECT_EQ(h.lane(0).region_at(1)->fill_color,
              event_surface::region_look::fill(kiv::color(h.lane(0).track.color.load())));
    EXPECT_EQ(h.lane(0).region_at(1)->border_color, event_surface::RegionNode::red);
}

TEST(SurfaceRegions, PlacingCutsNamesAndLinksPlayLoops)
{
    surface_harness h({ Track::audio });
    h.place(0, 0, 8, Region::RecordLoop, "Loop");
    h.place(0, 2, 4, Region::RecordLoop, "Loop");
    // The region list's own naming rule numbers the right piece too.
    ASSERT_EQ(h.shown(0).size(), 3u);
    EXPECT_EQ(h.shown(0)[0], (std::tuple<std::string, double, double> { "Loop", 0, 2 }));
    EXPECT_EQ(h.shown(0)[1], (std::tuple<std::string, double, double> { "Loop 1", 2, 4 }));
    auto play = h.place(0, 10, 12, Region::PlayLoop);
    const std::string nearest = std::get<0>(h.shown(0)[2]);
    EXPECT_EQ(static_cast<Score::Loop&>(*play).recordLoopName, nearest);
    auto* node = dynamic_cast<event_surface::LoopNode*>(h.lane(0).region_at(11));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->record_loop_label->text_value, nearest);
    node->rec_loop(std::string {});
    EXPECT_EQ(node->record_loop_label->text_value, "Not assigned");
}

// The name sits at the loop's top-left corner in window points, wherever the
// camera has moved the loop since, and on nodes a restore builds anew.
/// One block of memory, handed out again once it is given back, as a heap
/// may hand a new node the place of one that went.
struct reused_block
{
    alignas(std::max_align_t) std::byte storage[8192];
    bool taken = false;
};

template <class T>
struct reusing_allocator
{
    using value_type = T;
    std::shared_ptr<reused_block> block;

    explicit reusing_allocator(std::shared_ptr<reused_block> b) : block(std::move(b)) {}
    template <class U>
    reusing_allocator(const reusing_allocator<U>& other) : block(other.block) {}

    T* allocate(std::size_t n)
    {
        if (block->taken || n * sizeof(T) > sizeof(block->storage))
            return std::allocator<T>().allocate(n);
        block->taken = true;
        return reinterpret_cast<T*>(block->storage);
    }
    void deallocate(T* p, std::size_t n)
    {
        if (static_cast<void*>(p) == block->storage)
            block->taken = false;
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const reusing_allocator<U>& other) const { return block == other.block; }
};

TEST(SurfaceRegions, ARecordLoopChoiceIsUndoneOnItsOwnTrackOnly)
{
    surface_harness h({ Track::audio });
    auto& s = h.surface();
    auto block = std::make_shared<reused_block>();
    const auto add_lane = [&](Audio::Track& track) -> event_surface::track_node& {
        auto lane = std::allocate_shared<event_surface::track_node>(
            reusing_allocator<event_surface::track_node>(block), h.stage(), &s, track);
        auto& made = *lane;
        s.add_child_node(std::move(lane));
        return made;
    };
    const auto play_loop_at_4 = [&]() -> event_surface::LoopNode& {
        return dynamic_cast<event_surface::LoopNode&>(*h.lane(1).region_at(4));
    };
    const auto lay_out = [&] {
        h.place(1, 0, 2, Region::RecordLoop, "R");
        h.place(1, 2, 4, Region::RecordLoop, "S");
        h.place(1, 4, 8, Region::PlayLoop);
    };

    auto& first = add_lane(h.song().create_track(Track::audio));
    lay_out();
    ASSERT_EQ(play_loop_at_4().loop().recordLoopName, "S") << "a play loop plays the record loop before it";
    play_loop_at_4().choose_record_loop("R");
    EXPECT_EQ(play_loop_at_4().loop().recordLoopName, "R");
    h.undo();
    EXPECT_EQ(play_loop_at_4().loop().recordLoopName, "S");
    h.redo();
    EXPECT_EQ(play_loop_at_4().loop().recordLoopName, "R");

    // The lane goes, and a lane of another track takes its place in memory:
    // the step of the lane that went leaves the new one alone.
    const void* gone = &first;
    s.remove_child(&first).reset();
    auto& second = add_lane(h.song().create_track(Track::audio));
    ASSERT_EQ(static_cast<const void*>(&second), gone);
    lay_out();
    h.undo();
    EXPECT_EQ(play_loop_at_4().loop().recordLoopName, "S");
    h.redo();
    EXPECT_EQ(play_loop_at_4().loop().recordLoopName, "S");
}

TEST(SurfaceRegions, ALoopsNameFollowsItsLoopOnTheScreen)
{
    surface_harness h({ Track::audio, Track::audio });
    h.place(1, 4, 8, Region::RecordLoop, "Take");
    const auto name_at_its_loop = [&](const char* when) {
        auto* node = dynamic_cast<event_surface::LoopNode*>(h.lane(1).region_at(5));
        ASSERT_NE(node, nullptr) << when;
        const auto corner = h.at(4, 1);
        const auto label = node->name_label->bounds();
        EXPECT_NEAR(label.x, corner.x + 6, 0.5) << when;
        EXPECT_NEAR(label.y, corner.y + 3, 0.5) << when;
        EXPECT_NEAR(label.w, h.at(8, 1).x - corner.x - 12, 0.5) << when;
    };
    h.frame();
    name_at_its_loop("placed");
    h.surface().zoomCaret({ 1.5, 0.5 });
    h.frame(60);
    name_at_its_loop("after a zoom");
    auto& area = *h.surface().selection();
    area.select_range({ 1, 0.0 }, { 1, 8.0 });
    area.del_(false);
    h.undo();
    h.frame();
    name_at_its_loop("restored by undo");
}

TEST(SurfaceRegions, MidiNoteRangeFollowsTheNotesAndTransposition)
{
    surface_harness h({ Track::midi });
    auto record = std::static_pointer_cast<Score::Loop>(h.place(0, 0, 4, Region::RecordLoop, "Rec"));
    auto clip = std::make_shared<Midi::Clip>(h.song().clipRegistry, 1);
    clip->edit_events([](Midi::EventSequence& events) {
        for (int pitch = 60; pitch <= 64; ++pitch)
        {
            const auto key = static_cast<std::uint8_t>(pitch);
            events.insert({ 0.0, Midi::Message::inline_message(0x90, key, 100) });
            events.insert({ 1.0, Midi::Message::inline_message(0x80, key, 0) });
        }
    });
    record->performance(clip);
    auto& lane = h.lane(0);
    EXPECT_EQ(lane.note_range, (std::pair<int, int> { 60, 72 })) << "the range a lane starts with";
    h.frame();
    EXPECT_EQ(lane.note_range, (std::pair<int, int> { 60, 66 }));
    record->pitchChgSemis = 12;
    h.frame();
    EXPECT_EQ(lane.note_range, (std::pair<int, int> { 72, 78 }));
}

TEST(SurfaceRegions, UndoRedoUndoShowsTheSameObjects)
{
    surface_harness h({ Track::audio, Track::audio });
    h.place(0, 0, 4, Region::RecordLoop, "Keep");
    auto& area = *h.surface().selection();
    area.select_range({ 0, 0.0 }, { 0, 4.0 });
    area.del_(false);
    EXPECT_TRUE(h.shown(0).empty());
    h.undo();
    const auto first = h.lane(0).region_list();
    ASSERT_EQ(first.size(), 1u);
    h.redo();
    EXPECT_TRUE(h.shown(0).empty());
    h.undo();
    EXPECT_EQ(h.lane(0).region_list(), first);
}

TEST(SurfaceRegions, ARebuildTheSelectionDidNotMakeClearsIt)
{
    surface_harness h({ Track::audio });
    h.place(0, 0, 4, Region::RecordLoop, "First");
    auto& s = h.surface();
    auto before = s.snap_tracks(0, 1);
    h.place(0, 6, 8, Region::RecordLoop, "Second");
    s.undoable_action("Place", std::move(before), s.snap_tracks(0, 1));
    auto& area = *s.selection();
    area.select_range({ 0, 0.0 }, { 0, 8.0 });
    ASSERT_EQ(area.items.size(), 2u);
    h.undo();
    EXPECT_TRUE(area.items.empty()) << "undo showed other region objects";
    EXPECT_EQ(area.selected_rect(), (kiv::trect<double> {}));
    area.del_(false);
    EXPECT_EQ(h.shown(0), (Shown { { "First", 0, 4 } })) << "Delete cuts nothing that is not shown as selected";
}

} // namespace
