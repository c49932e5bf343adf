#pragma once
// The region clipboard: the rows that Copy and Cut leave for Paste, one for
// the whole application, empty at start. Main thread.
#include "arrangement/surface/region_rows.h"

namespace event_surface {

/// Copy and Cut replace its content; paste reads it and never changes it.
region_rows_t& region_clipboard() noexcept;

} // namespace event_surface
