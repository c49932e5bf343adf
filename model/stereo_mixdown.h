#pragma once
// Folds audio of any channel count into the stereo that clips hold: mono
// goes to both sides, stereo stays, and more channels are mixed down by
// their positions (the file's channel map, else the usual WAV and FLAC
// order), centre channels to both sides, surrounds to their side at -3 dB,
// the LFE left out, each side normalised by its weights.
#include <vector>

namespace Audio {

class StereoMixdown
{
public:
    /// `positions` are libsndfile channel-map values, one per channel; empty when the file has none.
    explicit StereoMixdown(int channels, const std::vector<int>& positions = {});

    int channels() const noexcept { return static_cast<int>(toLeft_.size()); }

    /// Folds interleaved frames (channels() samples each).
    void fold(const float* interleaved, int frames, float* left, float* right) const noexcept;
    /// Folds planar channels.
    void fold(const float* const* planar, int frames, float* left, float* right) const noexcept;

private:
    std::vector<float> toLeft_;
    std::vector<float> toRight_;
};

} // namespace Audio
