// The lane's options menu shown from elsewhere than its header (the track panel's strip).
#include "arrangement/track_node.h"
#include "ui_toolkit/stage.h"

namespace event_surface {

void track_node::popup_options_menu(kiv::tpoint<double> at)
{
    stage_ptr->popup_menu(at, header().menu());
}

} // namespace event_surface
