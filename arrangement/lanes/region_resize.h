#pragma once
// Resizing a region by dragging one of its edges, as functions of the lane's
// regions when the drag began: where a press grabs an edge, the new span of
// the grabbed region for a pointer beat, and the lane's new region list with
// the neighbours it grows into cut. Every step starts again from the list of
// the drag's start, so a neighbour cut on the way comes back whole when the
// edge retreats. Main thread.
#include "arrangement/lanes/region_splice.h"
#include "model/interval.h"

namespace event_surface {

/// Which edge a press at window x `px` grabs on a region node spanning
/// window x [x0, x0 + w): -1 none, 0 the left edge, 1 the right edge. Nodes
/// narrower than 6 points have no edges; each edge zone is min(w / 3, 20)
/// points wide.
int grabbed_edge(double px, double x0, double w);

/// The width of a node's edge zones, in points.
double edge_zone_width(double w);

/// The grabbed region's new span when its edge is at beat `x`: with `snap`
/// the right edge goes up and the left edge down to the step `g`; the region
/// is at least `g` long; the left edge stops at `song_start` and `song_end`
/// bounds the right one (both after the song has tried to grow).
qv::interval<double> resized_span(const qv::interval<double>& span, bool right_edge, double x, double g, bool snap,
                                  double song_start, double song_end);

/// The lane's new list: `before` with region `index` given `span`, the
/// regions before it cut at the lower of its old and new begins and those
/// after it at the higher of its old and new ends. Neighbours on the right
/// are told how far their begin moved only when the resized region is no
/// record loop.
region_list_t resized_regions(const region_list_t& before, int index, const qv::interval<double>& span);

} // namespace event_surface
