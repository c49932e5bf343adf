#pragma once
// The Audio tab: the device's buffer size and sample rate, the test tone, the
// input and output devices (listed under the user's names for them) and the
// lists of hardware inputs and outputs. Every device, rate or buffer change
// runs inside the patch bay's device-change transaction; a change the device
// refuses shows what the device really runs, and a device that opens nowhere
// is reported while the application runs on without one. Main thread only.
#include "ui_toolkit/vbox.h"

#include <juce_core/juce_core.h>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <string>

namespace kiv {
class combo_box;
template <class T> class name_value_field;
class text_button;
} // namespace kiv

namespace views {

class terminals_t;

class audio_preferences : public kiv::vbox
{
public:
    audio_preferences(kiv::stage& stage, kiv::node* parent);
    ~audio_preferences() override;

    /// Fields and lists again from the device manager and the settings.
    void refresh();
    /// The device pickers, given the picked item's text; true shows the item.
    bool on_output_device_changed(const std::string& display);
    bool on_input_device_changed(const std::string& display);
    /// The rate and buffer-size pickers, given the picked index; true only
    /// when the device now runs the picked value.
    bool on_sample_rate(int index);
    bool on_buffer_size(int index);
    /// Plays the device manager's test sound on the current output.
    void play_test_tone();

    kiv::vbox* engine_body = nullptr;
    kiv::vbox* input_body = nullptr;
    kiv::vbox* output_body = nullptr;
    kiv::name_value_field<kiv::combo_box>* buffer_size_field = nullptr;
    kiv::name_value_field<kiv::combo_box>* sample_rate_field = nullptr;
    kiv::node* test_tone_row = nullptr;
    kiv::text_button* test_tone_button = nullptr;
    kiv::name_value_field<kiv::combo_box>* input_device_field = nullptr;
    terminals_t* input_terminals = nullptr;
    kiv::name_value_field<kiv::combo_box>* output_device_field = nullptr;
    terminals_t* output_terminals = nullptr;
    boost::signals2::connection resize_connection;
    boost::signals2::signal<void()> refreshed;

private:
    bool change_device_(const std::string& display, bool input);
    bool change_setup_(int index, bool rate);
    void fit_to_window_();
};

/// The texts of the pickers: sizes as decimal integers, rates as "%.17g".
std::string buffer_size_text(int size);
std::string sample_rate_text(double rate);
/// The buffer size shown: the current one, else the first from 250 to 599
/// samples, else the first offered; -1 when none is offered.
int buffer_size_choice(const juce::Array<int>& offered, int current);

} // namespace views
