// The transport panel's handlers on a song whose engine runs block by
// block: what Play, Record, the kill button and the tempo widgets post and
// show, and the end of the song.
#include "application/arrangement_access.h"
#include "ui_toolkit/stage_access.h"
#include "arrangement/panel_look.h"
#include "arrangement/transport_panel.h"
#include "audio/track_processor.h"
#include "tests/arrangement/song_view_fixture.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/text_node.h"

namespace {

using Audio::TransportState;

class TransportPanel : public vyr::test::song_view_test
{
protected:
    TransportPanel() { show(new_song()); }

    const event_surface::surface_node::transport_widgets& ui() { return surface().transport_ui(); }
    /// One block: the audio thread takes what was posted.
    void run() { engine.blocks(1); }
};

TEST_F(TransportPanel, PlayStartsAtTheCaretAndShowsThePlayHead)
{
    surface().caret(0, 16);
    ui().play->active(true);
    EXPECT_TRUE(surface().play_head_visible());
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Playing);
    EXPECT_NEAR(transport().positionInBeats(), 16, 0.1);
    ui().play->active(false);
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Stopped);
    EXPECT_FALSE(surface().play_head_visible());
}

TEST_F(TransportPanel, RecordFromStoppedPrerollsLocksTheTempoAndRecordsAnEmptyUndoStep)
{
    surface().caret(0, 8);
    ui().record->active(true);
    EXPECT_TRUE(ui().play->active()) << "the Play toggle lights up";
    EXPECT_EQ(newest_undo(), "Record");
    for (kiv::node* locked : std::initializer_list<kiv::node*> { ui().rewind, ui().song_length, ui().tempo_control,
                                                                 ui().tempo_field })
        EXPECT_FALSE(locked->interactive_flag);
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Recording);
    // 256 samples at 120 bpm and 44100 Hz before the caret (the block has run on since).
    EXPECT_LT(transport().positionInBeats(), 8.0);

    // Tempo typed while recording is refused.
    ui().tempo_field->text("90", true);
    EXPECT_EQ(ui().tempo_field->text_value, "120");

    ui().record->active(false);
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Playing) << "recording off plays on";
    EXPECT_TRUE(ui().rewind->interactive_flag);
}

TEST_F(TransportPanel, PlayOffWhileRecordingStopsAndFreesTheWidgets)
{
    ui().record->active(true);
    run();
    ui().play->active(false);
    EXPECT_FALSE(ui().record->active());
    EXPECT_TRUE(ui().tempo_field->interactive_flag);
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Stopped);
}

TEST_F(TransportPanel, TheFileMenusStopLeavesNoToggleLitAndNoWidgetLocked)
{
    ui().record->active(true);
    run();
    ASSERT_EQ(transport().state.load(), TransportState::Recording);
    Application::stop_song_playback(*view);
    EXPECT_FALSE(ui().play->active());
    EXPECT_FALSE(ui().record->active());
    EXPECT_FALSE(surface().play_head_visible());
    for (kiv::node* freed : std::initializer_list<kiv::node*> { ui().rewind, ui().song_length, ui().tempo_control,
                                                                ui().tempo_field })
        EXPECT_TRUE(freed->interactive_flag);
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Stopped);
}

TEST_F(TransportPanel, KillSilencesEveryTrackAndStops)
{
    ui().play->active(true);
    run();
    ui().kill->on_click();
    EXPECT_FALSE(ui().play->active());
    for (auto* lane : surface().lanes())
    {
        auto* processor = lane->track.processor();
        ASSERT_NE(processor, nullptr);
        EXPECT_TRUE(processor->silenceNextBlock.load()) << lane->track.name();
    }
    EXPECT_EQ(flashed(), "Silenced all MIDI notes");
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Stopped);
}

TEST_F(TransportPanel, TempoFromTheFieldAndTheKnob)
{
    struct Case { const char* typed; double tempo; const char* shown; };
    for (const auto c : { Case { "95.7", 95, "95" }, Case { "300", 230, "230" }, Case { "letters", 230, "230" } })
    {
        ui().tempo_field->text(c.typed, true);
        run();
        EXPECT_EQ(transport().bpm.load(), c.tempo) << c.typed;
        EXPECT_EQ(ui().tempo_field->text_value, c.shown) << c.typed;
    }
    ui().tempo_control->set_value(120.6);
    run();
    EXPECT_EQ(transport().bpm.load(), 120) << "sent truncated";
    EXPECT_EQ(flashed(), "Tempo: 121 bpm") << "shown rounded";
}

// A song opened at its own tempo shows that tempo, whole, from its first frame on.
TEST_F(TransportPanel, TheTempoFieldShowsTheSongsTempo)
{
    struct Case { double bpm; const char* shown; };
    for (const auto c : { Case { 90, "90" }, Case { 95.5, "95" }, Case { 100, "100" }, Case { 120, "120" } })
    {
        close();
        auto song = new_song();
        song->transport->bpm.store(c.bpm);
        show(std::move(song));
        EXPECT_EQ(ui().tempo_field->text_value, c.shown) << c.bpm << " before the first frame";
        kiv::detail::impl_of(stage()).update();
        EXPECT_EQ(ui().tempo_field->text_value, c.shown) << c.bpm << " after it";
    }
}

TEST_F(TransportPanel, TheSongsEndSwitchesPlayOff)
{
    ui().play->active(true);
    run();
    transport().signal();
    EXPECT_FALSE(ui().play->active());
    run();
    EXPECT_EQ(transport().state.load(), TransportState::Stopped);
}

TEST_F(TransportPanel, TheMetronomeToggleSwitchesTheTransportsFlag)
{
    ui().metronome->active(true);
    EXPECT_TRUE(transport().visualMetronome.load());
    EXPECT_EQ(flashed(), "Visual metronome on");
}

} // namespace
