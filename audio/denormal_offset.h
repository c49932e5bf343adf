#pragma once
// The tiny offset added to a block's even-indexed samples, so that
// recursive filters downstream never decay into denormal numbers.
#include <juce_audio_basics/juce_audio_basics.h>

namespace Audio {

/// The offset itself: far below hearing, far above the denormal range.
constexpr float denormalOffset = 1.0e-10f;

/// Adds the offset to the even-indexed samples in [0, 16 × (n / 32)) of
/// every channel; odd-indexed samples keep their bits exactly (a blend, not
/// an addition of zero, which would turn -0 into +0 and flush denormals).
/// Audio thread; allocates nothing.
void addDenormalOffset(juce::AudioBuffer<float>& buffer, int n);

} // namespace Audio
