#pragma once
// The two helpers for settings whose values are plain texts; other keys go
// through the settings store's property set directly.
#include <string>

namespace juce { class PropertiesFile; }

namespace Application::settings {

/// The text stored under the key, "" when there is none.
std::string load_string(std::string key);

/// Stores the text under the key and writes the settings file at once if it changed.
void save_string(std::string key, std::string value);

/// The user settings of the application's store.
juce::PropertiesFile& user();

/// The user settings when the application's store is open, else null
/// (engines run without an application: tests, benchmarks).
juce::PropertiesFile* user_if_open();

} // namespace Application::settings
