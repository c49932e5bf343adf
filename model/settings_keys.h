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

/// The names inside the XML some settings hold, spelled once in the same way.
namespace xml {
/// One folder of "storedPluginDirs" (its element), with its "path".
inline constexpr const char* pluginDir = "pluginDir";
inline constexpr const char* path = "path";
/// One entry of "userHwIONameMap": a device or channel's "original" name,
/// the "override" the user gave it, and whether it is "enabled".
inline constexpr const char* hwIoNameMapping = "hwIoNameMapping";
inline constexpr const char* original = "original";
inline constexpr const char* override = "override";
inline constexpr const char* enabled = "enabled";
} // namespace xml

} // namespace Utility::settings_keys
