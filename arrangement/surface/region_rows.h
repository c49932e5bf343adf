#pragma once
// Region rows: the form in which the region clipboard and a selection drag
// carry regions. One row per consecutive lane from the top lane of a
// selection, each holding owner-less copies whose times count from the
// selection's left edge. Here are the ways rows are made from lanes, the
// conversion of a row's region for the lane it is pasted on, and the search
// for the play loops that an edit left without a record loop. The selection
// area calls these and puts the results on its lanes. Main thread.
#include "arrangement/lanes/region_splice.h"
#include "audio/track.h"
#include "model/interval.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace event_surface {

using region_rows_t = std::vector<region_list_t>;

/// A selected region with the index of its lane.
struct lane_region_t
{
    int lane = 0;
    std::shared_ptr<Score::Region> region;
};

/// The positions [first, last) in a lane's list of the regions that overlap
/// (a, b): from the first that ends after a to the first that begins at or
/// after b. The list is in lane order.
std::pair<std::size_t, std::size_t> regions_during(const region_list_t& list, double a, double b);

/// Rows of the selected regions: one row per lane from the topmost selected
/// lane to the lowest (empty rows kept), copies shifted so that the earliest
/// selected beat is 0, each row by begin. No rows when nothing is selected or
/// the selection has no extent.
region_rows_t copy_items(const std::vector<lane_region_t>& items);

/// Rows of a span of time over consecutive lanes (`lanes`, top to bottom):
/// the pieces of the regions that lie within it, cut at its edges (a record
/// loop so cut loses its takes; a play loop cut on its left advances its
/// offset), shifted so that the span begins at 0. One row per lane, even an
/// empty one.
region_rows_t copy_span(const std::vector<region_list_t>& lanes, qv::interval<double> span);

/// The length of a block of rows: the greatest end among the rows' last
/// regions (an empty row counts 0).
double rows_length(const region_rows_t& rows);

/// What a lane holds, or what a region carries.
enum class content_kind { audio, midi, command, control };

content_kind lane_kind(Audio::Track::Type type) noexcept;
/// A loop is the kind of its current take, else its panic take, else audio; an
/// automation region is command content when it has a trigger time or its
/// first destination toggles (-42), else control content. Reads under the
/// region's own locks.
content_kind region_kind(const Score::Region& region);

/// The new region that pasting `copy` on a lane of kind `lane` makes: a clone
/// for the same kind; between the automation kinds a new region with the
/// copy's destinations, curve and flags; between loops and automation a new
/// region of the other family with the type moved by 2 and only the span
/// kept; between audio and MIDI a new loop with the copy's settings and name
/// but none of its takes. With `special` a record loop becomes a play loop
/// "PL" that plays the record loop of its old name. Owner-less; the caller
/// moves it into place.
std::shared_ptr<Score::Region> pasted_region(const Score::Region& copy, content_kind lane, bool special);

/// Positions in a lane's list of the play loops, from the first region that
/// ends after `from` on, that no earlier region of the lane feeds: not
/// imported, and no region before them bears their record loop's name.
/// None on command and control lanes.
std::vector<std::size_t> orphaned_play_loops(const region_list_t& list, double from, Audio::Track::Type type);

/// Positions of the play loops that no record loop before them feeds by name
/// (imported ones excepted): what a paste leaves to unassign. None on command
/// and control lanes.
std::vector<std::size_t> unfed_play_loops(const region_list_t& list, Audio::Track::Type type);

} // namespace event_surface
