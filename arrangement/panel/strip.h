#pragma once
// The channel strip at the foot of a track panel: the volume fader with its
// level meter, the pan knob with its balance indicator, and the power, solo,
// audition and options buttons. It edits the strip processor directly and
// the lane through its undoable toggles, and flashes every value it sets.
// Main thread only; the meters read levels the audio thread writes.
#include "ui_toolkit/fluent_node_base.h"

namespace Audio { class ChannelStripProcessor; }

namespace event_surface {

class track_node;

class track_mixer_node final : public kiv::fluent_node_base<track_mixer_node>
{
public:
    track_mixer_node(kiv::stage& stage, kiv::node* parent, track_node& lane, Audio::ChannelStripProcessor& strip);
    ~track_mixer_node() override;

    /// The track's colour when the strip was built.
    kiv::color colour;
};

} // namespace event_surface
