#include "views/device_state.h"

#include "application/settings.h"
#include "model/settings_keys.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace views {

void store_device_state(juce::AudioDeviceManager& devices)
{
    const auto state = devices.createStateXml();
    if (state == nullptr)
        return;
    auto& settings = Application::settings::user();
    auto format = juce::XmlElement::TextFormat().singleLine();
    format.customEncoding = "UTF-8";
    settings.setValue(Utility::settings_keys::audioDeviceState, state->toString(format));
    settings.saveIfNeeded();
}

} // namespace views
