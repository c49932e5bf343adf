#pragma once
// Locking the selected record loops together: one key locks them all unless
// all are locked already, when it unlocks them. A locked record loop keeps its
// takes.
#include "arrangement/lanes/region_splice.h"

namespace event_surface {

/// Stores one lock value into the locked flag of every record loop among
/// `selected` (play loops and automation regions are left alone) and returns
/// it: true when at least one selected record loop was unlocked, else false.
/// Main thread; the audio thread may read the flags meanwhile.
bool lock_selected_record_loops(const region_list_t& selected);

} // namespace event_surface
