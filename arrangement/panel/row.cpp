#include "arrangement/panel/row.h"

#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"

namespace event_surface {

void panel_row::on_mouse_enter(const kiv::event& e)
{
    border_width = 1.0 / stage_ptr->backing_scale_factor();
    e.handled = true;
}

void panel_row::on_mouse_exit(const kiv::event& e)
{
    border_width = 0;
    e.handled = true;
}

} // namespace event_surface
