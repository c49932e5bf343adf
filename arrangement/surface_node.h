#pragma once
// The lane canvas of the open song: one lane per track in song order, the
// caret (a lane and a beat), the hover lane, the edit mode, the camera and
// grid, the selection, and the track operations and loop import that act
// on the lanes. It is the arrangement view's child 3. Main thread only.
#include "ui_toolkit/node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Application { class Document; }
namespace Audio { class Track; }
namespace Score { class Region; }
namespace kiv { class scrollbar_node; }

namespace event_surface {

class arrangement_view;
class track_node;
class SelectionArea;
class modal_progress_bar;
struct CamParams;

/// Clones of the region lists of some lanes, with the first lane's index.
struct sequence_snapshot_t
{
    int first_lane = 0;
    std::vector<std::vector<std::shared_ptr<Score::Region>>> lanes;
};

class surface_node : public kiv::node
{
public:
    /// 0 red pen (record loops), 1 green pen (play loops), 2 zoom, 3 select (the arrow).
    enum EditMode : int { red_pen = 0, green_pen = 1, zoom = 2, select = 3 };
    /// Which way scroll_to_follow_caret may move the view.
    enum Direction : int { horizontal = 1, vertical = 2, both = 4 };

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
    /// Keeps the two scroll bars (horizontal first): their orientation, their
    /// callbacks and the z-index 100000.
    void scrollers(kiv::scrollbar_node& horizontal, kiv::scrollbar_node& vertical);

    // -- track operations and snapshots ------------------------------------------

    track_node& copy_track_node(const Audio::Track& track);
    void move_track_node(const Audio::Track& track, int index);
    void delete_track(const track_node& lane);
    sequence_snapshot_t snap_tracks(int first, int last);
    void undoable_action(std::string label, sequence_snapshot_t before, sequence_snapshot_t after);

    // -- import and export -------------------------------------------------------

    modal_progress_bar* importLoops(std::vector<std::string> paths, bool oneTrack);
    void onImportLoops();
    void onExportSelectedLoops();

    Application::Document& document;

    /// Set by the keyboard's caret moves and zoomCaret, cleared when the mouse moves over the surface.
    bool keyboard_navigation = false;
    /// 0 idle, 1 a surface drag under way.
    int pointer_drag = 0;
    bool snap_to_grid = true;
    /// The play head is drawn while this is set.
    bool play_head_visible = false;
    /// 3 leaves the surface free to switch modes; another value pins it to that mode.
    int edit_mode_lock = 3;
    int grid_level = 0;
    /// Wall-clock milliseconds since 1970 when the surface was made.
    std::int64_t creation_time_ms = 0;

    kiv::scrollbar_node* horizontal_scroller = nullptr;
    kiv::scrollbar_node* vertical_scroller = nullptr;

private:
    void forget_lane_(kiv::node* child);

    std::vector<track_node*> lanes_;
    int caretLane_ = 0;
    double caretBeat_ = 0.0;
    int hoverLane_ = -1;
    EditMode editMode_ = select;
};

} // namespace event_surface
