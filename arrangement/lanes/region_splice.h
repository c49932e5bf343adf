#pragma once
// Cutting a lane's regions at a beat. Placing a region, erasing time and
// resizing a region's edge all build a lane's new region list from the pieces
// left of one cut and the pieces right of another, so that regions never
// overlap. Every piece is a new copy; the list given is not changed.
#include <memory>
#include <vector>

namespace Score { class Region; }

namespace event_surface {

/// A lane's regions in lane order (by begin beat, without overlaps), as a lane
/// snapshot holds them.
using region_list_t = std::vector<std::shared_ptr<Score::Region>>;

/// Pieces shorter than this, in beats, are left out wherever regions are cut
/// at an edge; a piece of exactly this length stays.
inline constexpr double min_piece_length = 1e-5;

/// Copies of every region, unchanged. Throws std::logic_error for a region
/// that cannot be copied. Main thread.
region_list_t copy_regions(const region_list_t& list);

/// Copies of the regions that begin before `t`, those that reach past `t` cut
/// to end there (told through splice_right first, so a cut record loop drops
/// its takes). Throws std::logic_error for a region that cannot be copied.
/// Main thread.
region_list_t regions_until_splice(const region_list_t& list, double t);

/// Copies of the regions that end after `t`, those that begin before `t` cut
/// to begin there; with `shift`, each copy is told through splice_left how far
/// its begin moved (a play loop cut on its left advances its play offset).
/// Throws std::logic_error for a region that cannot be copied. Main thread.
region_list_t regions_from_splice(const region_list_t& list, double t, bool shift);

} // namespace event_surface
