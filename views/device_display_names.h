#pragma once
// Audio devices under the names the user gave them: the "override" of the
// first entry of "userHwIONameMap" whose "original" is the device name (the
// empty text for an entry without one), else the device name. Main thread.
#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace views {

class device_display_names
{
public:
    /// Reads the user's names from the settings now.
    device_display_names();

    std::string display_name(const std::string& device) const;
    /// The display names of the devices, in their order.
    std::vector<std::string> display_names(const juce::StringArray& devices) const;
    /// The device shown under `display`: the last one when several share it;
    /// none when no device does.
    std::optional<std::string> device_named(const juce::StringArray& devices, const std::string& display) const;

private:
    std::unique_ptr<juce::XmlElement> map_;
};

} // namespace views
