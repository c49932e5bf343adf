#pragma once
// A MIDI effect of a MIDI or instrument track: it rewrites one block's MIDI
// buffer in place and exposes its settings as normalised parameters.
#include "model/interval.h"
#include "model/midi_message.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <vector>

namespace Midi {

class Effect
{
public:
    virtual ~Effect() = default;

    /// One block [beats.begin, beats.end); `audition` is the track's audition
    /// state for the block. Audio thread.
    virtual void processBlock(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi) = 0;
    virtual std::string name() const = 0;
    /// The parameters' names; their number is the number of parameters.
    virtual const std::vector<std::string>& paramNames() const = 0;
    /// Message thread, like the setter.
    virtual float parameter(int index) const = 0;
    virtual std::string paramString(int index) const { return std::to_string(parameter(index)); }
    virtual void setParameter(int index, float value) = 0;
};

/// The messages effects build: inline channel messages, channels 1 to 16.
Message note_off(int note, int channel) noexcept;
Message note_on(int note, int channel, int velocity) noexcept;
Message control_change(int controller, int value, int channel) noexcept;
/// The text of a percentage parameter: default stream formatting and "%".
std::string percent_text(float value);

} // namespace Midi
