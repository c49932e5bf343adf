#pragma once
// The audio library's LV2 host takes the UTF-8 names of plug-ins byte by
// byte, as if each byte were a character ("μ-Law" arrives as "Î¼-Law").
// These undo that where the names reach us: after a scan adds plug-ins and
// when a stored list (which may hold names stored that way) is read.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Audio {

/// The text decoded as UTF-8 when every character is below 256, some are not
/// ASCII and the bytes they stand for are well-formed UTF-8; otherwise the
/// text itself. Text that was right stays as it is. Any thread.
juce::String repair_utf8_misread(const juce::String& text);

/// The description with its name, descriptive name, maker, category and
/// version repaired; true when something changed. Any thread.
bool repair_description_texts(juce::PluginDescription& description);

/// Repairs every entry of the list in place (the list's own lock guards each
/// step, so the scan's thread may call it). Returns the number repaired.
int repair_known_plugin_texts(juce::KnownPluginList& list);

} // namespace Audio
