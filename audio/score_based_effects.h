#pragma once
// The chain of a MIDI track's effects: runs them in order on one block and
// presents their parameters as one list, numbered one effect after another.
#include "audio/midi_effect.h"

#include <memory>

namespace Midi {

class EffectChain final : public Effect
{
public:
    explicit EffectChain(std::vector<std::unique_ptr<Effect>> effects);

    void processBlock(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi) override;
    std::string name() const override { return "FX Chain"; }
    const std::vector<std::string>& paramNames() const override { return names_; }
    /// 0 for an index outside every effect's range.
    float parameter(int index) const override;
    /// Empty for an index outside every effect's range.
    std::string paramString(int index) const override;
    /// Nothing for an index outside every effect's range.
    void setParameter(int index, float value) override;

    Effect& effect(std::size_t i) const { return *effects_.at(i); }

private:
    /// The effect owning a chain index and the index within it.
    std::pair<Effect*, int> find_(int index) const;

    std::vector<std::unique_ptr<Effect>> effects_;
    std::vector<std::string> names_;
};

} // namespace Midi
