#pragma once
// Processor state blocks as the song file stores them: the audio library's
// base64 text (the byte count, a dot, then six bits per character). The
// text comes from a file, so it is checked before anything is allocated.
#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <string>

namespace Audio {

/// The block's text.
std::string encode_state(const juce::MemoryBlock& state);

/// The bytes of a state text, or nothing when the text is not such a text:
/// no byte count, a count the characters cannot hold, or a character outside
/// the alphabet.
std::optional<juce::MemoryBlock> decode_state(const std::string& text);

/// Gives a processor its saved state; an empty text leaves it as it is.
/// Throws Audio::Exception "Unable to load state" for a text that is no state.
void restore_state(juce::AudioProcessor& processor, const std::string& text);

} // namespace Audio
