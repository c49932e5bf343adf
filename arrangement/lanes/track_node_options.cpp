// The lane's options menu shown from elsewhere than its header (the track panel's strip).
#include "arrangement/lanes/track_leader.h"
#include "arrangement/lanes/track_node.h"

namespace event_surface {

void track_node::popup_options_menu(kiv::tpoint<double> at)
{
    leader_->popup_options_menu(at);
}

} // namespace event_surface
