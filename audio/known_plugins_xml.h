#pragma once
// The stored form of the known plug-in list: the audio library's own XML, a
// root "KNOWNPLUGINS" with one child per plug-in description and "BLACKLISTED"
// children naming blacklisted plug-ins by their "id".
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace Audio {

/// Replaces the list's entries and blacklist with the stored ones. A root of
/// another name (compared without regard to case) leaves the list empty; a
/// child that does not read as a description is skipped; names stored as the
/// audio library misread them are decoded as UTF-8. The entries keep
/// their stored order, so plug-in indices mean the same after a restart.
void read_known_plugins(juce::KnownPluginList& list, const juce::XmlElement& stored);

/// The list as one line of XML with its header and encoding "UTF-8", the form
/// kept under the setting "pluginList".
std::string known_plugins_text(const juce::KnownPluginList& list);

} // namespace Audio
