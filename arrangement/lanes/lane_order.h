#pragma once
// The arithmetic of reordering lanes: where a moved lane lands, where the
// caret goes so that it stays on its track, the drop row of a header drag,
// and the lowest vertical zoom that keeps every lane at least 40 points
// high. Pure functions, any thread.
#include <algorithm>
#include <vector>

namespace event_surface {

/// A lane is never shown lower than this, in points.
inline constexpr double least_lane_height = 40.0;

/// The lane at `from` moved to the place before the lane at `before` (0 to
/// the number of lanes): where it ends up (one less than `before` when it
/// moves down).
int moved_lane_position(int from, int before);

/// Where the lane at `lane` is after that move: the moved lane goes with it,
/// the lanes in between shift by one.
int lane_after_move(int lane, int from, int before);

/// Moves element `from` of the list to the place before element `before`.
template <class T>
void move_before(std::vector<T>& list, int from, int before)
{
    const int to = moved_lane_position(from, before);
    if (from < 0 || from >= int(list.size()) || to == from)
        return;
    if (to > from)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    else
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
}

/// The index a header drag at lane row `row` (surface-local y) asks for, for
/// the lane at `lane` of `lanes` lanes: the row truncated and clamped to
/// 0..lanes, plus one when it lies below the dragged lane.
int header_drag_target(double row, int lane, int lanes);

/// The lowest vertical log zoom that keeps `lanes` lanes at least 40 points
/// high in an area `height` points high, in single precision; 0 when they fit.
float least_log_zoom_y(int lanes, double height);

} // namespace event_surface
