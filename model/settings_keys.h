#pragma once
// The keys of the settings file, spelled once for the code that writes a
// setting and the code that reads it: a key misspelled on one side would
// lose its value at every start with no error.
namespace Utility::settings_keys {

inline constexpr const char* neonGlow = "neonGlow";
inline constexpr const char* fpsLimited = "fpsLimited";
inline constexpr const char* audioDeviceState = "audioDeviceState";
inline constexpr const char* preferredAudioDevice = "preferredAudioDevice";
inline constexpr const char* pluginList = "pluginList";
inline constexpr const char* failedPlugins = "failedPlugins";
inline constexpr const char* storedPluginDirs = "storedPluginDirs";
inline constexpr const char* userHwIONameMap = "userHwIONameMap";

} // namespace Utility::settings_keys
