#pragma once
// The inspector panel of one lane in the arrangement view's track-panel
// column: the track's name, its inputs, outputs and cables, its inserts and
// settings. Its body (child 0) holds the name field; the panel slides open
// and closed over a few frames. Main thread only.
#include "ui_toolkit/node.h"

namespace kiv { class text_node; }

namespace event_surface {

class track_node;

class track_panel : public kiv::node
{
public:
    /// The panel of `lane`, closed.
    track_panel(kiv::stage& stage, kiv::node* parent, track_node& lane);
    ~track_panel() override;

    /// Rebuilds the contents from the lane's track, keeping the scroll position.
    void refresh();

    track_node& lane;

    /// The body, the panel's first child.
    kiv::node& body() const { return *children.front(); }
    kiv::text_node& name_field() const noexcept { return *nameField_; }

    /// The open/close animation: 1 open, 0 closed.
    int target_open = 0;
    bool sliding = false;
    /// The side the panel slides from.
    bool slide_from_left = false;
    /// Frames left of the animation.
    int frames_left = 0;

private:
    kiv::text_node* nameField_ = nullptr;
};

} // namespace event_surface
