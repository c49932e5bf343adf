#pragma once
// The lane of one track on the surface: child 0 is the track's header, the
// children after it the region nodes of the track, sorted by start and not
// overlapping. The lane names its track, gives it its default cables and
// appends its inserts. Main thread only.
#include "ui_toolkit/node.h"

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
class track_leader;

class track_node : public kiv::node
{
public:
    using child_iterator = std::vector<std::shared_ptr<kiv::node>>::iterator;

    /// The lane of `track`, with its header as child 0.
    track_node(kiv::stage& stage, kiv::node* parent, Audio::Track& track);
    ~track_node() override;

    /// Lays the lane and its header out on the lane's row.
    void on_update() override;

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
    /// The region node under the beat, or null.
    RegionNode* region_at(double beat);
    /// Places a new region on the lane, cutting the neighbours it overlaps.
    void insert(std::shared_ptr<Score::Region> region);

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
    track_leader* leader_ = nullptr;
    kiv::text_node* nameField_ = nullptr;
};

} // namespace event_surface
