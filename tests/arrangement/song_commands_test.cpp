// The Track, Transport and Song commands on a new song's view, as scripts
// with their effects on the song, the lanes and the undo history.
#include "arrangement/panel/track_panel.h"
#include "ui_toolkit/stage_access.h"
#include "arrangement/panel/track_panel_body.h"
#include "arrangement/song_commands.h"
#include "arrangement/track_colors.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/insert.h"
#include "audio/track_processor.h"
#include "model/loop.h"
#include "tests/arrangement/song_view_fixture.h"
#include "ui_toolkit/rotary_slider.h"

#include <boost/any.hpp>

namespace {

using namespace event_surface;
namespace c = event_surface::commands;

class SongCommands : public vyr::test::song_view_test
{
protected:
    SongCommands() { show(new_song()); }

    void run() { engine.blocks(1); }
    track_panel& panel(int lane) const
    {
        return dynamic_cast<track_panel&>(*view->panel_column().children.at(std::size_t(lane)));
    }
    std::size_t lanes() const { return surface().lanes().size(); }
};

TEST_F(SongCommands, TempoStepsAreClampedAndShownAsSent)
{
    struct Case { double tempo; int arg; double sent; };
    for (const auto k : { Case { 120, 1, 130 }, Case { 65, 0, 60 }, Case { 120.7, 3, 121 }, Case { 229, 1, 230 },
                          Case { 100, 2, 99 } })
    {
        ASSERT_TRUE(transport().postCommand(Audio::TransportCommand::SetTempo, k.tempo));
        run();
        c::set_tempo(*view, k.arg);
        run();
        EXPECT_EQ(transport().bpm.load(), k.sent) << k.tempo << " " << k.arg;
        EXPECT_EQ(surface().transport_ui().tempo_field->text_value, std::to_string(int(k.sent)));
        EXPECT_EQ(surface().transport_ui().tempo_control->value, k.sent);
        EXPECT_EQ(flashed(), "Tempo: " + std::to_string(int(k.sent)) + " bpm");
    }

    // From a menu it starts editing the field; while recording it does nothing.
    c::set_tempo(*view, -2);
    EXPECT_TRUE(surface().transport_ui().tempo_field->editing);
    surface().transport_ui().record->active(true);
    run();
    const double tempo = transport().bpm.load();
    c::set_tempo(*view, 1);
    run();
    EXPECT_EQ(transport().bpm.load(), tempo);
}

TEST_F(SongCommands, TheGlobalLoopCoversTheSongAndGoesOffAgain)
{
    c::toggle_global_loop(*view, -2);
    EXPECT_TRUE(transport().cycleEnabled.load());
    EXPECT_EQ(transport().cycleStart.load(), view->document().startBeats.load());
    EXPECT_EQ(transport().cycleEnd.load(), view->document().endBeats.load());
    c::toggle_global_loop(*view, -2);
    EXPECT_FALSE(transport().cycleEnabled.load());
    c::toggle_global_loop(*view, -2);
    EXPECT_TRUE(surface().global_loop_marker().visible);
    // A new song's selection is in rectangle mode: the first Escape only leaves it.
    c::clear_selection_or_loop(*view);
    EXPECT_TRUE(transport().cycleEnabled.load());
    c::clear_selection_or_loop(*view);
    EXPECT_FALSE(transport().cycleEnabled.load()) << "Escape with nothing selected turns the loop off";
    EXPECT_FALSE(surface().global_loop_marker().visible);
}

TEST_F(SongCommands, AddedTracksGoBelowTheHoverLaneOrLast)
{
    surface().hover_lane(2);
    c::add_track(*view, 0, Audio::Track::audio);
    ASSERT_EQ(lanes(), 7u);
    EXPECT_EQ(track(3).trackType(), Audio::Track::audio);
    EXPECT_EQ(surface().caret_lane(), 3);
    EXPECT_EQ(&panel(3).lane, surface().lanes()[3]) << "lane i keeps panel i";
    EXPECT_EQ(&track(3), &view->document().tracks[3]) << "lane i shows track i";
    // The lanes show the colours of the new order, as they do when the song is reopened.
    const auto colours = [this] {
        std::vector<std::uint32_t> argb;
        for (const auto* lane : surface().lane_tracks())
            argb.push_back(lane->color.load());
        return argb;
    };
    const auto shown = colours();
    recompute_track_colors(view->document(), surface().lane_tracks());
    EXPECT_EQ(colours(), shown);

    c::add_track(*view, -2, Audio::Track::instrument);
    EXPECT_EQ(track(4).trackType(), Audio::Track::instrument);
    ASSERT_EQ(track(4).channel()->inserts.size(), 1u);
    EXPECT_EQ(track(4).channel()->inserts[0].description.name, "Test Note");
    EXPECT_FALSE(track(4).manualName);
}

TEST_F(SongCommands, PanelsOpenSwitchWithADirectionAndClose)
{
    view->toggle_track_panel(2);
    EXPECT_EQ(view->open_panel_index, 2);
    EXPECT_TRUE(panel(2).body().shown);
    EXPECT_FALSE(surface().lanes()[0]->header().visible) << "headers hide while a panel is open";

    view->toggle_track_panel(5);
    EXPECT_TRUE(panel(5).body().forward) << "moving down";
    view->toggle_track_panel(0);
    EXPECT_TRUE(panel(0).body().forward) << "from the last lane to the first counts as down";
    view->toggle_track_panel(5);
    EXPECT_FALSE(panel(5).body().forward) << "from the first to the last counts as up";

    view->toggle_track_panel(5);
    EXPECT_EQ(view->open_panel_index, -1);
    EXPECT_FALSE(panel(5).body().shown);
    EXPECT_TRUE(surface().lanes()[0]->header().visible);

    // Next/Previous with nothing open: Down opens the first lane, Up the last; they wrap.
    c::next_track_panel(*view, 0);
    EXPECT_EQ(view->open_panel_index, 0);
    c::next_track_panel(*view, 1);
    EXPECT_EQ(view->open_panel_index, 5);
    c::next_track_panel(*view, 0);
    EXPECT_EQ(view->open_panel_index, 0);

    // A hover lane outside the lanes opens nothing from the keyboard.
    view->toggle_track_panel(0);
    c::toggle_track_panel(*view, 0);
    EXPECT_EQ(view->open_panel_index, surface().hover_lane());
}

TEST_F(SongCommands, SoloFollowsItsTrackAndPowerIsUndoable)
{
    surface().hover_lane(1);
    c::toggle_solo(*view, 0);
    EXPECT_TRUE(track(1).solo.load());
    EXPECT_EQ(newest_undo(), "Solo Track \"Audio Track\"");

    // A track added above the soloed one leaves the solo where it was.
    surface().hover_lane(0);
    c::add_track(*view, 0, Audio::Track::audio);
    EXPECT_TRUE(track(2).solo.load());
    EXPECT_EQ(track(2).name(), "Audio Track");
    surface().hover_lane(2);
    c::toggle_solo(*view, 0);
    EXPECT_FALSE(track(2).solo.load()) << "the second toggle reaches the same track";
    EXPECT_EQ(newest_undo(), "Unsolo Track \"Audio Track\"");

    // Command and control tracks take no solo.
    surface().hover_lane(5);
    ASSERT_EQ(track(5).trackType(), Audio::Track::control);
    const auto steps = kiv::detail::impl_of(stage()).undo.undo_stack.size();
    c::toggle_solo(*view, 0);
    EXPECT_EQ(kiv::detail::impl_of(stage()).undo.undo_stack.size(), steps);

    surface().hover_lane(1);
    auto* strip = track(1).strip();
    ASSERT_NE(strip, nullptr);
    c::toggle_power(*view, 0);
    EXPECT_EQ(strip->parameter(Audio::ChannelStripProcessor::power), 0.0f);
    EXPECT_EQ(newest_undo(), "Power off Track: \"" + track(1).name() + "\"");
    c::undo(*view);
    EXPECT_EQ(strip->parameter(Audio::ChannelStripProcessor::power), 1.0f);
}

TEST_F(SongCommands, DuplicatingASoloedTrackSolosTheCopyAndDeleteNeedsTwoLanes)
{
    surface().hover_lane(1);
    c::toggle_solo(*view, 0);
    c::duplicate_track(*view, kiv::handler::state { 2, 0, 0, 0, {}, {} });
    ASSERT_EQ(lanes(), 7u);
    EXPECT_EQ(track(2).name(), "Audio Track 2");
    EXPECT_TRUE(track(1).solo.load());
    EXPECT_TRUE(track(2).solo.load());
    EXPECT_EQ(surface().caret_lane(), 2);

    surface().hover_lane(2);
    c::delete_track(*view, 0);
    EXPECT_EQ(lanes(), 6u);
    EXPECT_EQ(lane_names()[2], "Test Note");
    EXPECT_EQ(view->panel_column().children.size(), 6u);
    for (int i = 0; i < 5; ++i)
    {
        surface().hover_lane(0);
        c::delete_track(*view, 0);
    }
    ASSERT_EQ(lanes(), 1u);
    c::delete_track(*view, 0);
    EXPECT_EQ(lanes(), 1u) << "the last lane stays";
}

TEST_F(SongCommands, TheVolumeGestureStepsByDecibelsFromItsStart)
{
    surface().hover_lane(1);
    auto* strip = track(1).strip();
    ASSERT_NE(strip, nullptr);
    strip->setParameterValue(Audio::ChannelStripProcessor::volumeParameter, 0.71428573f);
    kiv::handler::state s { 2, 0, 0, 1, {}, {} };
    for (int i = 0; i < 3; ++i)
        s = c::volume_step(*view, s);
    EXPECT_NEAR(strip->parameter(Audio::ChannelStripProcessor::volumeParameter), 0.71428573f + 3.0f / 70, 1e-5);
    EXPECT_EQ(flashed(), "Audio Track: +3.0dB");
    s.value = 2;
    s = c::volume_step(*view, s);
    EXPECT_EQ(strip->parameter(Audio::ChannelStripProcessor::volumeParameter), 0.0f);
    EXPECT_EQ(flashed(), "Audio Track: -50.0dB");
    // From a menu, on the caret's lane: 0 dB from silence, silence from anything else.
    surface().caret(1, 0);
    c::volume_step(*view, { 2, 0, 0, -2, {}, {} });
    EXPECT_NEAR(strip->parameter(Audio::ChannelStripProcessor::volumeParameter), 0.71428573f, 1e-6);
}

TEST_F(SongCommands, TheAuditionCycleStepsOffAuditionHoverAndBack)
{
    surface().hover_lane(1);
    auto& t = track(1);
    auto* processor = t.processor();
    ASSERT_NE(processor, nullptr);
    c::cycle_audition(*view, 0);
    EXPECT_TRUE(processor->audition.load());
    EXPECT_FALSE(t.hoverAudition);
    c::cycle_audition(*view, 0);
    EXPECT_TRUE(processor->audition.load() && t.hoverAudition);
    c::cycle_audition(*view, 0);
    EXPECT_FALSE(processor->audition.load() || t.hoverAudition);

    // Another track soloed: nothing changes on this one.
    surface().hover_lane(0);
    c::toggle_solo(*view, 0);
    surface().hover_lane(1);
    c::cycle_audition(*view, 0);
    EXPECT_FALSE(processor->audition.load() || t.hoverAudition);
}

TEST_F(SongCommands, FillTimeLaysAPlayLoopAfterARecordLoopAsOneUndoStep)
{
    auto& lane = track(1);
    auto loop = std::dynamic_pointer_cast<Score::Loop>(Score::Region::make_region(
        &lane.regions, { 0, 4 }, Score::Region::RecordLoop, "", 0, true, false, true, 0));
    loop->setName("V");
    surface().lanes()[1]->insert(loop);
    surface().caret(1, 2);
    c::fill_time(*view, -2);
    EXPECT_EQ(newest_undo(), "Fill time");
    {
        Score::RegionSequence::Locker regions(lane.regions);
        ASSERT_EQ(regions.size(), 2u);
        auto* filled = dynamic_cast<Score::Loop*>(regions[1].get());
        ASSERT_NE(filled, nullptr);
        EXPECT_EQ(filled->regionType(), Score::Region::PlayLoop);
        EXPECT_EQ(filled->time(), (qv::interval<double> { 4, view->document().endBeats.load() }));
        EXPECT_EQ(filled->recordLoopName, "V");
    }
    c::undo(*view);
    EXPECT_EQ(Score::RegionSequence::Locker(lane.regions).size(), 1u);

    // "l" with nothing selected locks the lane's loops as one step, and again unlocks them.
    c::lock_regions(*view, -2);
    EXPECT_EQ(newest_undo(), "Lock/Seal Track \"Audio Track\"");
    EXPECT_TRUE(std::dynamic_pointer_cast<Score::Loop>(Score::RegionSequence::Locker(lane.regions)[0])->locked.load());
    c::lock_regions(*view, -2);
    EXPECT_EQ(newest_undo(), "Unlock/Unseal Track \"Audio Track\"");
}

} // namespace
