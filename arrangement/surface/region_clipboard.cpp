#include "arrangement/surface/region_clipboard.h"

namespace event_surface {

region_rows_t& region_clipboard() noexcept
{
    static region_rows_t rows;
    return rows;
}

} // namespace event_surface
