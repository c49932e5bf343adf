#pragma once
// Builds waveform thumbnails incrementally: every 8 mono samples become one
// min/max entry of level 0, and each coarser level takes the maxima of two
// entries of the level below. Used by one thread at a time: the audio thread
// while a take records, a worker while a file is imported, the loading
// thread when a song's thumbnails are rebuilt.
#include "model/shared_thumbnail.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace Audio {

class ThumbnailProcessor
{
public:
    static constexpr int ringSize = 8192;

    /// A processor feeding the two thumbnails (either may be null); the ring is allocated here, once.
    explicit ThumbnailProcessor(MinMaxThumbnail* minMax = nullptr, RmsThumbnail* rms = nullptr);

    /// Adds n frames of the block's channels 0 and 1 (a one-channel block
    /// counts twice) as mono samples, and drains. Never allocates while the
    /// thumbnail stays within the room its init reserved.
    void addBlock(const juce::AudioBuffer<float>& block, int n) noexcept;
    /// The same from two channel pointers.
    void addBlock(const float* left, const float* right, int n) noexcept;

    /// Turns every complete group of 8 unread samples into entries.
    void drain_() noexcept;

    /// Starts a new take: drains into the old target, then feeds the new one
    /// from here. Unread samples (at most 7) carry over.
    void retarget(MinMaxThumbnail* minMax, RmsThumbnail* rms) noexcept;
    /// Ends a take: drains once more.
    void finish() noexcept;

    /// Mono samples added since the processor started or was last retargeted.
    std::int64_t added = 0;

private:
    /// Frames handled at once, so that the entries of a piece fit the scratch room.
    static constexpr int pieceFrames = ringSize;

    void write_(float sample) noexcept;
    /// Appends the level-0 entries gathered in scratch_ and climbs the levels above.
    void emit_(std::size_t entries) noexcept;

    std::vector<float> ring_;
    /// Entries of one piece for the level being appended, and for the level above it.
    std::vector<MinMax> scratch_;
    std::vector<MinMax> above_;
    int readPosition_ = 0;
    int writePosition_ = 0;
    std::int64_t available_ = 0;
    MinMaxThumbnail* minMax_;
    RmsThumbnail* rms_;
};

/// Builds both thumbnails of a whole buffer at once (the levels must exist);
/// the last 1 to 7 mono samples of a length that is not a multiple of 8 are left out.
void build_thumbnails(const class StereoBuffer& buffer, MinMaxThumbnail& minMax, RmsThumbnail& rms);

} // namespace Audio
