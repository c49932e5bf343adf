#pragma once
// The MIDI tab: the system's MIDI input and output ports, each with its
// enable switch and the user's name for it, applied per list. Main thread only.
#include "ui_toolkit/vbox.h"

#include <boost/signals2/connection.hpp>

namespace views {

class terminals_t;

class midi_preferences : public kiv::vbox
{
public:
    midi_preferences(kiv::stage& stage, kiv::node* parent);
    ~midi_preferences() override;

    kiv::vbox* input_body = nullptr;
    terminals_t* input_terminals = nullptr;
    kiv::vbox* output_body = nullptr;
    terminals_t* output_terminals = nullptr;
    boost::signals2::connection resize_connection;

private:
    void fit_to_window_();
};

} // namespace views
