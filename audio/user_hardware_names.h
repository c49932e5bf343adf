#pragma once
// The user's display names and enable flags of hardware channels and MIDI
// ports, kept as one XML element ("userHwIONameMap" with one
// "hwIoNameMapping" child per entry: "original", "override", "enabled") in a
// string value of the settings. The map is small and read afresh on every
// call, so that it is never stale. Main thread.
#include "model/settings_keys.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>

namespace Audio {

class UserHardwareNames
{
public:
    static constexpr const char* settingsKey = Utility::settings_keys::userHwIONameMap;

    struct Entry
    {
        std::string name;
        bool enabled = true;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    /// Works on `settings`, which the caller keeps alive.
    explicit UserHardwareNames(juce::PropertiesFile& settings) : settings_(settings) {}

    /// The display name and flag of a hardware terminal's default name;
    /// {defaultName, true} without an entry.
    Entry get(const std::string& defaultName) const;
    /// Stores a display name; an entry back at its defaults and enabled goes.
    void setName(const std::string& defaultName, const std::string& name);
    /// Stores the enable flag; an entry back at its defaults and enabled goes.
    void setEnabled(const std::string& defaultName, bool enabled);
    /// Forgets the first entry of each default name (the restore operations).
    void forget(const std::string& defaultName);

private:
    std::unique_ptr<juce::XmlElement> read_() const;
    void store_(const juce::XmlElement* map);

    juce::PropertiesFile& settings_;
};

} // namespace Audio
