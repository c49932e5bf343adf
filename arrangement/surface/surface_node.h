#pragma once
// The lane canvas of the open song: one lane per track in song order, the
// caret (a lane and a beat), the hover lane, the edit mode, the camera and
// grid, the selection, and the track operations and loop import that act
// on the lanes. It is the arrangement view's child 3. Main thread only.
#include "arrangement/loops/waveform_rows.h"
#include "arrangement/surface/region_undo.h"
#include "arrangement/surface/surface_camera.h"
#include "ui_toolkit/menu_item.h"
#include "ui_toolkit/mouse_cursor.h"
#include "ui_toolkit/node.h"

#include <boost/any.hpp>
#include <boost/uuid/uuid.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace Application { class Document; }
namespace Audio {
class Track;
enum class TransportState : std::int32_t;
} // namespace Audio
namespace Score { class Region; }
namespace kiv {
class flow_layout;
class progress_bar;
class image_button;
class image_toggle_button;
class rotary_slider;
class scrollbar_node;
class text_node;
class text_toggle_button;
} // namespace kiv

namespace event_surface {

class arrangement_view;
class track_node;
class SelectionArea;

/// A (lane, beat) point.
using lane_beat_t = std::tuple<int, double>;

class surface_node : public kiv::node
{
public:
    /// 0 red pen (record loops), 1 green pen (play loops), 2 zoom, 3 select (the arrow).
    enum EditMode : int { red_pen = 0, green_pen = 1, zoom = 2, select = 3 };
    /// What moved the caret: 0 right, 1 left or a rewind, 2 up, 3 down, 4 a jump.
    enum Direction : int { right = 0, left = 1, up = 2, down = 3, both = 4 };

    /// The canvas of `song`, whose document it keeps by reference.
    surface_node(kiv::stage& stage, kiv::node* parent, Application::Document& song);
    ~surface_node() override;

    /// A track_node child also becomes the last lane.
    kiv::node& add_child_node(std::shared_ptr<kiv::node>&& child) override;
    kiv::node& insert_child_node(int index, std::shared_ptr<kiv::node>&& child) override;
    /// A lane taken out leaves the lanes.
    std::shared_ptr<kiv::node> remove_child(kiv::node* child) override;

    /// The lanes, lane i showing track i of the song.
    const std::vector<track_node*>& lanes() const noexcept { return lanes_; }
    /// The lanes' tracks in lane order.
    std::vector<Audio::Track*> lane_tracks() const;
    /// The arrangement view this surface belongs to; null while it has none.
    arrangement_view* view() const noexcept;

    // -- caret, modes, camera and grid -----------------------------------------

    /// Holds the lane to the lanes and the beat to the song's span and stores
    /// both; the lane becomes the hover lane when no track panel is open;
    /// while the transport is stopped, hides the play head and moves the
    /// transport to the beat.
    void caret(int lane, double beat);
    int caret_lane() const noexcept { return caretLane_; }
    double caret_beat() const noexcept { return caretBeat_; }
    /// Marks a lane as hovered; an index naming no lane is ignored.
    void hover_lane(int lane);
    int hover_lane() const noexcept { return hoverLane_; }
    void move_caret_left(std::uint32_t modifiers);
    void move_caret_right(std::uint32_t modifiers);
    void move_caret_up(std::uint32_t modifiers);
    void move_caret_down(std::uint32_t modifiers);
    void rewind();
    /// Makes `mode` current unless the edit-mode lock pins another one.
    void edit_mode(EditMode mode);
    EditMode edit_mode() const noexcept { return editMode_; }
    void select_region_under_caret(double a, double b);
    void scroll_to_follow_caret(Direction direction);
    void zoomCaret(const kiv::tpoint<double>& logZoom);
    void updateGridScale(const CamParams& camera);
    /// Recomputes the grid from the current camera record (updateGridScale of it).
    void update_grid();
    /// Fits the vertical zoom so that every lane shows, when needed.
    void adjustSurfaceHeightToFitAllTracksIfNecessary();
    kiv::handler::state handle_key_draw_step(EditMode mode, kiv::handler::state state);
    void document_end_beats(double end);
    std::pair<double, double> viewportOrigin() const;
    /// Adds the Snap and Link buttons and the time-signature fields to the transport panel.
    void createTransportUIs(kiv::node& panel);
    /// Keeps the two scroll bars (horizontal first): their orientation, their
    /// callbacks and the z-index 100000.
    void scrollers(kiv::scrollbar_node& horizontal, kiv::scrollbar_node& vertical);

    // -- track operations and snapshots ------------------------------------------

    /// Appends a copy of the track (regions, processor, channel) as the last lane and returns it.
    track_node& copy_track_node(const Audio::Track& track);
    /// Moves the track's lane and the track before the lane now at `index`
    /// (clamped to 0..lanes); the caret stays on its track.
    void move_track_node(const Audio::Track& track, int index);
    /// Removes the lane and deletes its track with its channel, out of the
    /// audio thread's reach first; records no undo step.
    void delete_track(const track_node& lane);
    /// A lane dragged from a header was dropped at lane `index` (0 to the lanes).
    void trackDragEnd(track_node* lane, int index);
    /// A lane drag was cancelled: the stage's drop target is cleared. No lane
    /// drag lifts its lane off the surface, so with `remove_lane` (the lane
    /// went to another window) there is none to delete either.
    void trackDragCancel(bool remove_lane);
    /// The lane showing the track with this id, or null.
    track_node* lane_of(const boost::uuids::uuid& track) const;
    /// Copies of the regions of lanes first to last - 1, by their tracks.
    sequence_snapshot_t snap_tracks(int first, int last) const;
    /// Copies of the regions of the given lanes (pointers or references), in their order.
    template <class LaneRange>
    sequence_snapshot_t snap_tracks(LaneRange&& range) const
    {
        return event_surface::snap_tracks(std::forward<LaneRange>(range));
    }
    /// Records one undo step that puts `before` back, and `after` on redo;
    /// the edit is made already, so nothing runs now.
    void undoable_action(std::string label, sequence_snapshot_t before, sequence_snapshot_t after);

    // -- import and export -------------------------------------------------------

    /// Imports the files as tracks with loops behind a progress overlay: MIDI
    /// files (by content) as instrument tracks, audio files each on a track
    /// of its own or, with `oneTrack`, end to end on one track. Returns the
    /// overlay's bar, or null when nothing was imported.
    kiv::progress_bar* importLoops(std::vector<std::string> paths, bool oneTrack);
    /// Asks for files to import.
    void onImportLoops();
    /// Asks for a folder and writes the current takes of the selected loops into it.
    void onExportSelectedLoops();
    /// The same for the given regions: nothing happens (no chooser) when none
    /// of them is a loop whose record loop has a take.
    void export_loops(std::vector<std::shared_ptr<Score::Region>> regions);

    /// The song this surface shows.
    Application::Document& document() const noexcept { return document_; }

    /// Set by the keyboard's caret moves and zoomCaret, cleared when the mouse moves over the surface.
    bool keyboard_navigation() const noexcept { return keyboard_navigation_; }
    /// Forgets a surface drag under way, as releasing the mouse does: its pen
    /// preview stops following the pointer.
    void end_pointer_drag() noexcept { pointer_drag_ = pointer_drag_t::idle; }
    /// Whether drawing, dragging and resizing snap to the grid (the Snap toggle).
    bool snap_to_grid() const noexcept { return snap_to_grid_; }
    void snap_to_grid(bool on) noexcept { snap_to_grid_ = on; }
    /// The play head is drawn while it is shown.
    bool play_head_visible() const noexcept { return play_head_visible_; }
    void show_play_head(bool shown) noexcept { play_head_visible_ = shown; }
    /// Pins the surface to `mode`, as the edit-mode strip chooses it: with
    /// select the keyboard and the mouse may take the other modes for a while;
    /// another mode holds until the strip chooses again.
    void pin_edit_mode(EditMode mode) noexcept { edit_mode_lock_ = mode; }
    /// The grid's scale level, chosen by updateGridScale.
    int grid_level() const noexcept { return grid_level_; }
    /// Wall-clock milliseconds since 1970 from which the caret blinks: when the surface was made.
    std::int64_t caret_blink_epoch() const noexcept { return caret_blink_epoch_; }
    /// The caret's blinking starts over now: it stays lit for the first half second.
    void restart_caret_blink();

    /// The transport panel's widgets, which the transport commands flip as a click does.
    struct transport_widgets
    {
        kiv::image_button* rewind = nullptr;
        kiv::image_button* kill = nullptr;
        kiv::image_toggle_button* metronome = nullptr;
        kiv::image_toggle_button* play = nullptr;
        kiv::image_toggle_button* record = nullptr;
        kiv::text_node* song_length = nullptr;
        kiv::text_node* tempo_field = nullptr;
        kiv::rotary_slider* tempo_control = nullptr;
    };
    const transport_widgets& transport_ui() const noexcept { return transport_ui_; }
    /// Keeps the widgets of the transport panel just built.
    void transport_ui(const transport_widgets& widgets) noexcept { transport_ui_ = widgets; }
    /// The add-track button, which ending a recording gives back; null until the view adds it.
    kiv::image_button* add_track_button() const noexcept { return add_track_button_; }
    void add_track_button(kiv::image_button& button) noexcept { add_track_button_ = &button; }
    /// The edit-mode panel's four tool buttons (select, red pen, green pen, zoom),
    /// whose button of the current mode is lit; null until the view adds it.
    kiv::flow_layout* tool_strip() const noexcept { return tool_strip_; }
    void tool_strip(kiv::flow_layout& strip) noexcept { tool_strip_ = &strip; }
    /// The Snap toggle of the transport panel; null until createTransportUIs.
    kiv::text_toggle_button* snap_button() const noexcept { return snap_button_; }
    /// Lays the two scroll bars bound by scrollers (horizontal first) out at these bounds.
    void place_scrollers(const kiv::trect<double>& horizontal, const kiv::trect<double>& vertical);
    /// The waveform texture's rows, shared by the audio loops of the lanes.
    waveform_rows& waveforms() noexcept { return waveforms_; }

    // -- view, input and drawing -------------------------------------------------

    void on_update() override;
    kiv::affine_transform transform() const override;
    kiv::node* event_destination(const kiv::event& e) const override;
    void on_mouse_down(const kiv::event& e) override;
    void on_mouse_up(const kiv::event& e) override;
    void on_mouse_move(const kiv::event& e) override;
    void on_mouse_drag(const kiv::event& e) override;
    void on_mouse_magnify(const kiv::event& e) override;
    void on_mouse_scroll(const kiv::event& e) override;
    void on_lose_focus() override {}
    /// The surface's layer, batched: the looks of the region nodes within the
    /// visible beats lane by lane, their descendants level by level across
    /// the lanes, then the lane headers (but the hovered one, which the stage
    /// draws in its own layer), each node once. Nothing else of the surface:
    /// its other children have z layers of their own.
    kiv::render::pass_list render_passes_deep(kiv::dyn_arena& arena, double z,
                                              const kiv::render_state& state) const override;

    /// Moves the viewport origin by (dx, dy) points at once, as the auto-scroll of a drag does.
    void pan(double dx, double dy);
    /// The window's content size in points (0 × 0 without a window).
    kiv::tsize<double> content_size() const;
    /// The song's span and the lane count, as the camera frames them.
    song_extent_t song_extent() const;
    /// The song's time signature.
    Score::TimeSignature time_signature() const;

    /// The bar in the ruler that shows the transport's global loop (child 0).
    kiv::node& global_loop_marker() const noexcept { return *global_loop_marker_; }
    /// The preview of a region being drawn with a pen (child 1).
    const kiv::node& drawing_ghost() const noexcept { return *drawing_ghost_; }
    /// The selection area (child 2).
    SelectionArea* selection() const noexcept { return selection_; }

    /// The camera as shown, and where it is going.
    const CamParams& camera() const noexcept { return camera_; }
    const CamParams& camera_target() const noexcept { return camera_target_; }
    /// Puts the camera at `to` at once, without easing: the target with it.
    void jump_camera(const CamParams& to) noexcept { camera_ = camera_target_ = to; }
    /// The lower zoom limits (x, y); the vertical one keeps every lane at least 40 points high.
    kiv::tpoint<double> min_log_zoom() const noexcept { return min_log_zoom_; }
    /// The number of passes the last render_passes_deep returned, to size the next.
    int last_pass_count() const noexcept { return last_pass_count_; }

private:
    void forget_lane_(kiv::node* child);
    /// Takes the keyboard focus when visible and interactive, unless it has it.
    void take_focus_();
    /// Hover auditioning: the hovered lane's track is heard, where its track asks for it.
    void audition_hovered(int lane);
    void animateCamera();
    void preview_drawing();
    /// Stretches the pen's ghost between the drag's start and a pointer point in surface coordinates.
    void stretch_drawing_ghost(kiv::tpoint<double> pointer);
    bool transport_running() const;
    void move_caret_vertically(std::uint32_t modifiers, bool up);
    int lane_under(double y) const;
    double lane_grid_step(int lane) const;
    double lane_coarse_step(int lane) const;
    void start_drag(const kiv::event& e);
    void continue_drag(const kiv::event& e);
    void end_drag(const kiv::event& e);
    void rubber_band_step(const kiv::event& e);
    void zoom_tool_step(const kiv::event& e);
    void finish_drawing(const kiv::event& e);
    /// Records a lane's edit as one step: undo puts `before` back with the
    /// caret at `undo_beat`, redo `after` with it at `redo_beat`; nothing when the lane has gone.
    void record_lane_edit(const std::string& label, track_node& lane, int lane_index, region_list_t before,
                          region_list_t after, double undo_beat, double redo_beat);

    /// Where a keyboard drawing began and with which pen.
    struct key_draw_start_t
    {
        lane_beat_t point;
        EditMode pen;
    };
    void show_key_ghost(const key_draw_start_t& start);
    void keyboardDrawPlayRecLoopEnd(const lane_beat_t& start, EditMode pen);

    /// Whether a mouse drag on the surface is under way.
    enum class pointer_drag_t { idle, dragging };

    Application::Document& document_;
    bool keyboard_navigation_ = false;
    pointer_drag_t pointer_drag_ = pointer_drag_t::idle;
    bool snap_to_grid_ = true;
    bool play_head_visible_ = false;
    /// Select leaves the surface free to switch modes; another mode pins it to that one.
    EditMode edit_mode_lock_ = select;
    int grid_level_ = 0;
    std::int64_t caret_blink_epoch_ = 0;

    transport_widgets transport_ui_;
    kiv::image_button* add_track_button_ = nullptr;
    kiv::flow_layout* tool_strip_ = nullptr;
    kiv::text_toggle_button* snap_button_ = nullptr;
    kiv::scrollbar_node* horizontal_scroller_ = nullptr;
    kiv::scrollbar_node* vertical_scroller_ = nullptr;
    waveform_rows waveforms_;

    /// The mouse cursor of each edit mode, by mode.
    std::array<kiv::mouse_cursor, 4> cursors_;
    kiv::node* global_loop_marker_ = nullptr;
    kiv::node* drawing_ghost_ = nullptr;
    SelectionArea* selection_ = nullptr;

    CamParams camera_;
    CamParams camera_target_;
    kiv::tpoint<double> min_log_zoom_ { 0, 0 };
    kiv::tpoint<double> max_log_zoom_ { 8, 6 };
    kiv::tpoint<double> magnify_factor_ { 1.8, 0.28 };
    kiv::tpoint<double> drag_zoom_factor_ { 0.01125, 0.007 };
    /// A scroll gesture (or a zoom-tool drag) is under way.
    bool scroll_gesture_ = false;
    /// The window position of the latest drag event, and the zoom then.
    kiv::tpoint<double> last_drag_point_;
    kiv::tpoint<double> last_drag_zoom_;
    /// The unsnapped beat where a pen drag began.
    double ghost_start_beat_ = 0;
    mutable int last_pass_count_ = 0;
    /// The transport's state in the previous frame; none before the first.
    std::optional<Audio::TransportState> previous_transport_state_;

    std::vector<track_node*> lanes_;
    int caretLane_ = 0;
    double caretBeat_ = 0.0;
    int hoverLane_ = 0;
    EditMode editMode_ = select;
};

} // namespace event_surface
