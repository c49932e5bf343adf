#pragma once
// The in-memory audio of a clip: a fixed table of pooled stereo chunks of
// 65536 frames each, written by one writer at a time while any number of
// readers read below the published frame count.
#include "model/mem_pool.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace Audio {

/// 65536 frames of two channels, the left samples first.
using Chunk = std::array<std::array<float, 65536>, 2>;
using ChunkPool = Utility::MemPool<Chunk, sizeof(Chunk)>;

class StereoBuffer
{
public:
    static constexpr int chunkFrames = 65536;
    static constexpr int slotCount = 1007;
    /// Frames a buffer can hold: about 24.9 minutes at 44.1 kHz.
    static constexpr int capacity = slotCount * chunkFrames;

    explicit StereoBuffer(ChunkPool* pool) noexcept;
    /// Returns the buffer's chunks to the pool.
    ~StereoBuffer();
    StereoBuffer(const StereoBuffer&) = delete;
    StereoBuffer& operator=(const StereoBuffer&) = delete;

    /// Writes frames [0, n) of source channels 0 and 1 to frames [dest, dest + n);
    /// a gap after the written frames is made silent first.
    void copyFrom(int dest, const juce::AudioBuffer<float>& source, int n);
    /// The same from a source position, for writers that append pieces of a block.
    void copyFrom(int dest, const juce::AudioBuffer<float>& source, int sourceStart, int n);
    /// Appends n frames from two channel pointers after the written frames,
    /// for writers that fill a buffer from its start (imports). A chunk the
    /// append begins at its first frame is taken without being cleared: the
    /// writer fills it from there on and readers never read beyond the
    /// written frames. Returns the frames appended (fewer at the capacity or
    /// when the pool is exhausted on a real-time thread).
    int append(const float* left, const float* right, int n);
    /// Makes frames [start, start + n) silent and valid.
    void zero(int start, int n);
    /// Copies frames [start, start + n) to channels 0 and 1 of dest from destStart.
    /// Frames whose chunk was never written read as silence.
    void copyTo(int start, juce::AudioBuffer<float>& dest, int destStart, int n) const;

    /// One sample, for readers that walk the audio frame by frame.
    float sample(int channel, int frame) const noexcept
    {
        const Chunk* chunk = chunks[static_cast<std::size_t>(frame / chunkFrames)];
        return chunk != nullptr ? (*chunk)[static_cast<std::size_t>(channel)][static_cast<std::size_t>(frame % chunkFrames)] : 0.0f;
    }

    /// Whether every write so far put the same samples on both channels (a
    /// mono source), so that a reader may process one channel for both. An
    /// overwrite never makes it true again. Any thread.
    bool channelsIdentical() const noexcept { return channelsIdentical_.load(std::memory_order_acquire); }

    /// Set while a recorder still writes the buffer, so that channels the
    /// same so far may yet come to differ: a reader that would process one
    /// channel for both takes both from the start instead. Any thread.
    std::atomic<bool> recording { false };

    /// Where the chunks come from; also used by copies of this buffer.
    ChunkPool* chunkPool;
    /// Slot i holds frames [i * 65536, (i + 1) * 65536); occupied slots form a prefix.
    std::array<Chunk*, slotCount> chunks;
    /// The written-frame count: frames [0, frames) are valid.
    std::atomic<int> frames;

private:
    /// Clears channelsIdentical when the n samples of the two channels differ.
    void noteChannels_(const float* left, const float* right, int n) noexcept;
    int copyFrom_(const juce::AudioBuffer<float>& source, int sourceStart, int n, int slot, int offset);
    /// The slot's chunk, taken from the pool and cleared when empty; null when the pool is exhausted.
    Chunk* acquireChunk_(int slot);

    std::atomic<bool> channelsIdentical_ { true };

    friend class StereoPool;
};

} // namespace Audio
