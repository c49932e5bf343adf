#include "audio/score_based_effects.h"

namespace Midi {

EffectChain::EffectChain(std::vector<std::unique_ptr<Effect>> effects) : effects_(std::move(effects))
{
    for (const auto& effect : effects_)
        names_.insert(names_.end(), effect->paramNames().begin(), effect->paramNames().end());
}

// audio thread
void EffectChain::processBlock(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi)
{
    for (auto& effect : effects_)
        effect->processBlock(audition, beats, midi);
}

std::pair<Effect*, int> EffectChain::find_(int index) const
{
    int first = 0;
    for (const auto& effect : effects_)
    {
        const auto size = static_cast<int>(effect->paramNames().size());
        if (index >= first && index < first + size)
            return { effect.get(), index - first };
        first += size;
    }
    return { nullptr, 0 };
}

float EffectChain::parameter(int index) const
{
    const auto [effect, i] = find_(index);
    return effect != nullptr ? effect->parameter(i) : 0.0f;
}

std::string EffectChain::paramString(int index) const
{
    const auto [effect, i] = find_(index);
    return effect != nullptr ? effect->paramString(i) : std::string();
}

void EffectChain::setParameter(int index, float value)
{
    const auto [effect, i] = find_(index);
    if (effect != nullptr)
        effect->setParameter(i, value);
}

} // namespace Midi
