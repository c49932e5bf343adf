#pragma once
// A row of a track panel's lists (inserts, cables, learned sources): outlined
// by one device pixel in its border colour while the pointer is over it.
#include "ui_toolkit/node.h"

namespace event_surface {

class panel_row : public kiv::node
{
public:
    using kiv::node::node;

    /// Shows the outline. Main thread.
    void on_mouse_enter(const kiv::event& e) override;
    /// Hides the outline. Main thread.
    void on_mouse_exit(const kiv::event& e) override;
};

} // namespace event_surface
