#pragma once
// The building blocks of one Test Note voice: a phase counter, a band-limited
// sawtooth, the glue that feeds one into the other, and an exponential
// attack-decay-sustain-release envelope around the result. All of them are
// plain values, so a voice is copied, reset and run without allocating.
#include <cmath>
#include <cstdint>

namespace Audio::details {

/// A phase accumulator that wraps at 1. Each call returns the phase before the step.
struct mod_counter_t
{
    float increment = 440.0f;
    float phase = 0.0f;

    float operator()() noexcept
    {
        const float p = phase;
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        return p;
    }
};

namespace osc::band_limited {

/// A sawtooth from a phase in [0, 1), with a polynomial correction around the
/// wrap so that the jump does not alias; the correction spans `dt` of a cycle.
struct bandlimited_sawtooth_t
{
    float dt = 440.0f;

    float operator()(float p) const noexcept
    {
        float correction = 0.0f;
        if (p > 1.0f - dt)
        {
            const float t = (p - 1.0f) / dt;
            correction = t * t + 2.0f * t + 1.0f;
        }
        else if (p < dt)
        {
            const float t = p / dt;
            correction = 2.0f * t - t * t - 1.0f;
        }
        return 2.0f * p - 1.0f - correction;
    }
};

} // namespace osc::band_limited

/// Feeds the counter's phase into the oscillator.
template <class Counter, class Oscillator>
struct map_t
{
    Counter counter;
    Oscillator oscillator;

    float operator()() noexcept { return oscillator(counter()); }
};

/// Envelope stages, in the order a note passes through them.
enum class adsr_stage : std::int32_t { attack = 0, decay = 1, sustain = 2, release = 3, quick_release = 4, idle = 5 };

/// Per-sample factor that takes an exponential counter from 1 to 1e-6 in
/// `seconds` at 44.1 kHz. The envelope keeps these factors whatever the actual
/// rate is, as the instrument always has.
inline float envelope_factor(double seconds) noexcept
{
    return static_cast<float>(std::pow(1e-6, 1.0 / (seconds * 44100.0)));
}

/// An exponential envelope around a generator; each call gives the next sample.
template <class Generator>
struct adsr_t
{
    static constexpr float threshold = 1e-6f;
    /// A stolen voice falls to silence in at most 128 samples.
    static constexpr float quickReleaseStep = 1.0f / 128.0f;

    Generator generator;
    adsr_stage stage = adsr_stage::idle;
    /// The exponential counter of the current stage.
    float env = 0.0f;
    /// The envelope level of the last sample.
    float out = 0.0f;
    float attackFactor = envelope_factor(0.005);
    float decayFactor = envelope_factor(1.0);
    float sustainLevel = 1.0f;
    float releaseFactor = envelope_factor(0.015);

    float operator()() noexcept
    {
        switch (stage)
        {
        case adsr_stage::attack:
            out = 1.0f - env;
            env *= attackFactor;
            if (env < threshold)
            {
                stage = adsr_stage::decay;
                env = 1.0f;
            }
            break;
        case adsr_stage::decay:
            out = sustainLevel * (1.0f - env) + env;
            env *= decayFactor;
            if (env < threshold)
            {
                stage = adsr_stage::sustain;
                env = 1.0f;
            }
            break;
        case adsr_stage::sustain:
            out = sustainLevel;
            break;
        case adsr_stage::release:
        case adsr_stage::quick_release:
            out = env;
            env = stage == adsr_stage::release ? env * releaseFactor : env - quickReleaseStep;
            if (env < threshold)
            {
                // The last sample of a note is silent and leaves the oscillator where it was.
                stage = adsr_stage::idle;
                out = 0.0f;
                return 0.0f;
            }
            break;
        case adsr_stage::idle:
            return 0.0f;
        }
        return out * generator();
    }
};

} // namespace Audio::details
