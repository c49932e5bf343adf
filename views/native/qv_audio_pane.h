#pragma once
// The native "Audio" pane (layout "AudioPreferencesPane.ui"): the input and
// output devices, buffer size and sample rate, the test tone, the "High
// definition" switch and the tables of hardware inputs and outputs with an
// enable switch and an editable name per terminal. Terminal edits wait until
// Apply, which stores both lists, makes the device's active channels follow
// the enabled terminals and empties the lists. GTK 3, main thread only.
#include "audio/cable_type.h"
#include "views/native/qv_preferences_controller.h"
#include "views/native/qv_preferences_model.h"
#include "views/terminals.h"

#include <string>
#include <vector>

namespace platform {

class QVAudioPreferencesPaneController final : public QVPreferencesController
{
public:
    QVAudioPreferencesPaneController();
    ~QVAudioPreferencesPaneController() override;

    void reloadData() override;

    /// The actions of the layout's controls.
    void onInputDeviceChanged();
    void onOutputDeviceChanged();
    void onBufferSizeChanged();
    void onSampleRateChanged();
    void onPlayTestTone();
    void onHDGraphicsChanged();
    void onRestoreInputChannelSettings();
    void onRestoreOutputChannelSettings();
    /// Both Apply buttons: stores both pending lists, then syncOverrides and a rebuild.
    void applyChannelSettings();
    /// An enable switch of a table row changed to `on`.
    void toggleIOEnabled(bool input, int row, bool on);
    /// A name cell's edit ends with `text`; true lets it end.
    bool textShouldEndEditing(bool input, int row, const std::string& text);
    /// Makes the device's active channels follow the terminals' enabled flags.
    void syncOverrides();

    /// The rows of a direction's table for the open device; none without one.
    std::vector<qv_terminal_row> rows(bool input) const;
    /// A row's terminal name: the patch bay's, under which the user's choices live.
    std::string terminalName(bool input, const qv_terminal_row& row) const;

    GtkComboBoxText* outputDevice;
    GtkComboBoxText* inputDevice;
    GtkComboBoxText* bufferSize;
    GtkComboBoxText* sampleRate;
    GtkToggleButton* HDGraphics;
    GtkTreeView* activeOutputChannels;
    GtkTreeView* activeInputChannels;
    std::vector<views::audio_change> inputChanges_;
    std::vector<views::audio_change> outputChanges_;

private:
    void fill_table_(bool input);
    void change_device_(bool input);
    void restore_(bool input);
    bool reloading_ = false;
};

} // namespace platform
