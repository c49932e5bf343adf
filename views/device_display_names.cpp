#include "views/device_display_names.h"

#include "audio/patchbay.h"
#include "audio/user_hardware_names.h"
#include "model/settings_keys.h"
#include "model/xml_values.h"

namespace views {

device_display_names::device_display_names()
{
    // A setting from outside: read through the checks every outside XML passes.
    map_ = Utility::parse_xml_text(
        Audio::Patchbay::userNamesStore().getValue(Audio::UserHardwareNames::settingsKey).toStdString());
    if (map_ == nullptr)
        map_ = std::make_unique<juce::XmlElement>(Audio::UserHardwareNames::settingsKey);
}

std::string device_display_names::display_name(const std::string& device) const
{
    const auto original = juce::String::fromUTF8(device.c_str());
    for (const auto* entry : map_->getChildIterator())
        if (entry->getStringAttribute(Utility::settings_keys::xml::original) == original)
            return entry->getStringAttribute(Utility::settings_keys::xml::override).toStdString();
    return device;
}

std::vector<std::string> device_display_names::display_names(const juce::StringArray& devices) const
{
    std::vector<std::string> names;
    for (const auto& device : devices)
        names.push_back(display_name(device.toStdString()));
    return names;
}

std::optional<std::string> device_display_names::device_named(const juce::StringArray& devices,
                                                              const std::string& display) const
{
    for (int j = devices.size() - 1; j >= 0; --j)
        if (display_name(devices[j].toStdString()) == display)
            return devices[j].toStdString();
    return std::nullopt;
}

} // namespace views
