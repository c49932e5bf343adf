#pragma once
// The name a region placed on a lane takes so that no other region of the
// lane bears it: kept when free, else numbered from 1 on the name's base.
#include "arrangement/lanes/region_splice.h"

#include <string>

namespace event_surface {

/// `name` when no region of `others` bears exactly that name; otherwise the
/// first free "<base> <n>" for n = 1, 2, ..., where the base is `name` without
/// a trailing space and number ("Loop 7" gives "Loop"; "7" is its own base).
/// `others` is the lane's new list without the placed region. Main thread.
std::string find_unique_name(const region_list_t& others, const std::string& name);

} // namespace event_surface
