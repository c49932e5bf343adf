#pragma once
// The lane of one track on the surface: child 0 is the track's header, the
// children after it the region nodes of the track, sorted by start and not
// overlapping. The lane names its track, gives it its default cables and
// appends its inserts. Main thread only.
#include "arrangement/lanes/region_splice.h"
#include "model/interval.h"
#include "model/metric_value.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/undo_history.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Audio { class Track; }
namespace Score { class Region; }
namespace kiv { class text_node; }

namespace event_surface {

class arrangement_view;
class surface_node;
class RegionNode;
class LoopNode;
class track_leader;
class track_node;

namespace details {
/// Names a region node by its lane and begin beat, for undo actions that
/// outlive the node (every edit rebuilds a lane's nodes). The lane is named
/// by its track's id: a lane made after this one was deleted may take its
/// address, never its track.
struct RegionLocator
{
    surface_node* surface = nullptr;
    boost::uuids::uuid track {};
    double begin = 0;
};

/// An edge resize under way: the lane's regions when it began (copies, in
/// lane order), which of them is resized and which of its edges moves.
struct resize_op_state_t
{
    region_list_t before;
    int index = 0;
    int right_edge = 0;
};
} // namespace details

/// The node a locator names, when its lane is still on its surface; else null.
std::shared_ptr<RegionNode> resolve(const details::RegionLocator& locator);

class track_node : public kiv::node
{
public:
    using child_iterator = std::vector<std::shared_ptr<kiv::node>>::iterator;
    using const_child_iterator = std::vector<std::shared_ptr<kiv::node>>::const_iterator;

    /// The lane of `track`, with its header as child 0.
    track_node(kiv::stage& stage, kiv::node* parent, Audio::Track& track);
    ~track_node() override;

    /// Places the lane on its row of the surface and its header in the header column.
    void on_update() override;
    /// The lane, its header and the region nodes within the window's width.
    void update_deep() override;
    /// One candidate child only: the region node left of the pointer, or the header.
    kiv::node* event_destination(const kiv::event& e) const override;
    void on_mouse_enter(const kiv::event& e) override;
    /// A drag that begins in the edge zone of a region node in the upper three
    /// quarters of the lane resizes that region; any other drag goes on to the surface.
    void on_mouse_drag(const kiv::event& e) override;
    /// Moves the grabbed edge to the beat under a window position and rebuilds the lane.
    void region_resize_update(const kiv::tpoint<double>& position);

    /// The surface the lane is on; the lane must be on one.
    surface_node& surface() const;
    /// The arrangement view above the surface, or null.
    arrangement_view* view() const;
    /// The header: hidden and non-interactive while a track panel is open.
    kiv::node& header() const { return *children.front(); }
    /// The header's name field.
    kiv::text_node& name_field() const noexcept { return *nameField_; }

    /// The region nodes from the first that ends after `a` up to, not
    /// including, the first that starts at or after `b`.
    std::pair<child_iterator, child_iterator> regions_during(double a, double b);
    std::pair<const_child_iterator, const_child_iterator> regions_during(double a, double b) const;
    /// The region node under the beat (begin <= beat < end), or null.
    RegionNode* region_at(double beat);
    /// The region node a locator names: this lane's, beginning exactly there; else null.
    std::shared_ptr<RegionNode> locate(const details::RegionLocator& locator);
    /// The region nodes in lane order.
    std::vector<std::shared_ptr<RegionNode>> region_nodes() const;
    /// The regions shown, in lane order (the lane's own objects).
    region_list_t region_list() const;
    /// Copies of the lane's regions, belonging to no track: the unit of region undo.
    region_list_t snap_regions() const;
    /// Makes `list` (in lane order, without overlaps) the track's regions and
    /// rebuilds the region nodes from it. A rebuild that the selection did not
    /// ask for leaves nothing selected.
    void restore_regions(const region_list_t& list);
    /// Places a new region on the lane: grows the song to hold it, cuts the
    /// neighbours it overlaps, makes its name unique and links a play loop to
    /// the record loop before it. The node made for it, or null when nothing
    /// of it lies within the song.
    RegionNode* insert(std::shared_ptr<Score::Region> region);
    /// Leaves `span` empty, cutting what reaches into it.
    void erase_time(const qv::interval<double>& span);
    /// The record-loop node a loop node of this lane plays by name: the
    /// nearest earlier region bearing it; null when there is none.
    std::shared_ptr<LoopNode> rec_loop(LoopNode& loop);
    std::shared_ptr<const LoopNode> rec_loop(const LoopNode& loop) const;
    /// Recomputes the pitch range that MIDI loop views of the lane show.
    void calculate_note_ranges();
    /// The note value of the lane's grid.
    Score::MetricValue grid_note_value() const noexcept { return { 1, 16 }; }

    /// Set while an edge resize is under way.
    std::shared_ptr<details::resize_op_state_t> resize_state;
    /// The undo group "Resize region", open while an edge resize is under way.
    kiv::undo_group_t pending_undo_group;

    /// The pitches the lane's MIDI loop views show, low and high.
    std::pair<int, int> note_range { 60, 72 };

    /// Undoable: locks every loop of the lane when one is unlocked, else unlocks them all.
    void toggle_lock();
    /// Undoable: the lane's solo switched through the view's routing-aware solo.
    void toggle_solo();
    /// Undoable: the power of the track's channel strip switched.
    void toggle_power();

    /// Appends an insert for a plug-in index (negative: a built-in) through
    /// the view and refreshes the track's panel. The first insert of an
    /// instrument track that the user has not named names the lane.
    void append_insert(int plugin);
    /// Appends the plug-in of that name (looked up upper-cased in the plug-in
    /// name map). Throws std::out_of_range for a name the map lacks.
    void add_insert(const std::string& pluginName);
    /// Renames the track and its channel; `manual` records that the user chose the name.
    void name(const std::string& text, bool manual);
    /// Shows the header's options menu at a point of the window; the chosen item runs before it returns.
    void popup_options_menu(kiv::tpoint<double> at);
    /// Shows the track's colour on the lane and its header.
    void on_color_changed();

    /// Instrument and MIDI lanes: the patch bay's last MIDI input to the
    /// channel's first MIDI input, when the patch bay has MIDI inputs.
    void connect_default_midi_instrument_track_inputs();
    /// Audio and instrument lanes: the channel's first audio output to the
    /// patch bay's first audio output.
    void connect_default_audio_output();

    Audio::Track& track;

    /// The header, child 0.
    track_leader& leader() const noexcept { return *leader_; }

private:
    child_iterator first_region() noexcept;
    RegionNode& add_region_node(const std::shared_ptr<Score::Region>& region);
    /// Starts an edge resize when the press of a drag grabs an edge.
    void region_resize_begin_(const kiv::event& e);
    /// Per frame while resizing: the song end and the view follow the pointer, then the edge.
    void region_resize_follow_();
    /// Records the whole resize as one undo step.
    void region_resize_end_();

    track_leader* leader_ = nullptr;
    kiv::text_node* nameField_ = nullptr;
};

} // namespace event_surface
