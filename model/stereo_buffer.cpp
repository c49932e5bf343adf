#include "model/stereo_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Audio {

namespace {

/// Copies samples into chunk memory that is written once and read much
/// later: streaming stores skip the cache and the read a normal store would
/// make of each line first.
void streamCopy(float* out, const float* in, int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    while (i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0)
        out[i] = in[i], ++i;
    for (; i + 4 <= n; i += 4)
        _mm_stream_ps(out + i, _mm_loadu_ps(in + i));
#endif
    for (; i < n; ++i)
        out[i] = in[i];
}

void streamFence() noexcept
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

void StereoBuffer::noteChannels_(const float* left, const float* right, int n) noexcept
{
    if (left != right && channelsIdentical_.load(std::memory_order_relaxed)
        && std::memcmp(left, right, sizeof(float) * static_cast<std::size_t>(n)) != 0)
        channelsIdentical_.store(false, std::memory_order_release);
}

StereoBuffer::StereoBuffer(ChunkPool* pool) noexcept : chunkPool(pool), chunks {}, frames(0) {}

StereoBuffer::~StereoBuffer()
{
    // Every occupied slot goes back, also those beyond a frame count that a
    // shorter rewrite lowered; occupied slots form a prefix.
    for (Chunk* chunk : chunks)
    {
        if (chunk == nullptr)
            break;
        chunkPool->give(chunk);
    }
}

Chunk* StereoBuffer::acquireChunk_(int slot)
{
    auto& held = chunks[static_cast<std::size_t>(slot)];
    if (held == nullptr)
    {
        void* storage = chunkPool->take();
        if (storage == nullptr)
            return nullptr;
        auto* chunk = new (storage) Chunk;
        std::memset(chunk->data(), 0, sizeof(Chunk));
        held = chunk;
    }
    return held;
}

void StereoBuffer::zero(int start, int n)
{
    if (start > capacity || n <= 0)
        return;
    n = std::min(n, capacity - start);
    const int written = frames.load();
    if (start > written)
        zero(written, start - written);
    frames.exchange(start);

    int position = start;
    const int end = start + n;
    while (position < end)
    {
        const int slot = position / chunkFrames;
        const int offset = position % chunkFrames;
        const int piece = std::min(chunkFrames - offset, end - position);
        Chunk* chunk = acquireChunk_(slot);
        if (chunk == nullptr)
            return;
        std::fill_n((*chunk)[0].data() + offset, piece, 0.0f);
        std::fill_n((*chunk)[1].data() + offset, piece, 0.0f);
        frames.fetch_add(piece);
        position += piece;
    }
}

void StereoBuffer::copyFrom(int dest, const juce::AudioBuffer<float>& source, int n)
{
    copyFrom(dest, source, 0, n);
}

void StereoBuffer::copyFrom(int dest, const juce::AudioBuffer<float>& source, int sourceStart, int n)
{
    if (dest > capacity || n <= 0)
        return;
    n = std::min(n, capacity - dest);
    const int written = frames.load();
    if (dest > written)
        zero(written, dest - written);
    noteChannels_(source.getReadPointer(0, sourceStart), source.getReadPointer(1, sourceStart), n);
    // Readers see the buffer end where this write begins until it is done.
    frames.exchange(dest);

    int done = 0;
    while (done < n)
    {
        const int position = dest + done;
        const int offset = position % chunkFrames;
        const int piece = std::min(chunkFrames - offset, n - done);
        const int copied = copyFrom_(source, sourceStart + done, piece, position / chunkFrames, offset);
        if (copied == 0)
            break;
        done += copied;
    }
    frames.exchange(dest + done);
}

int StereoBuffer::copyFrom_(const juce::AudioBuffer<float>& source, int sourceStart, int n, int slot, int offset)
{
    Chunk* chunk = acquireChunk_(slot);
    if (chunk == nullptr)
        return 0;
    std::memcpy((*chunk)[0].data() + offset, source.getReadPointer(0, sourceStart), sizeof(float) * std::size_t(n));
    std::memcpy((*chunk)[1].data() + offset, source.getReadPointer(1, sourceStart), sizeof(float) * std::size_t(n));
    return n;
}

int StereoBuffer::append(const float* left, const float* right, int n)
{
    const int start = frames.load();
    n = std::min(n, capacity - start);
    if (n <= 0)
        return 0;
    noteChannels_(left, right, n);
    int done = 0;
    while (done < n)
    {
        const int position = start + done;
        const auto slot = static_cast<std::size_t>(position / chunkFrames);
        const int offset = position % chunkFrames;
        const int piece = std::min(chunkFrames - offset, n - done);
        Chunk* chunk = chunks[slot];
        if (chunk == nullptr)
        {
            void* storage = chunkPool->take();
            if (storage == nullptr)
                break;
            chunk = new (storage) Chunk;
            if (offset != 0)
                std::memset(chunk->data(), 0, sizeof(Chunk));
            chunks[slot] = chunk;
        }
        streamCopy((*chunk)[0].data() + offset, left + done, piece);
        streamCopy((*chunk)[1].data() + offset, right + done, piece);
        done += piece;
        // The streamed stores are complete before readers are told of them.
        streamFence();
        frames.store(start + done);
    }
    return done;
}

void StereoBuffer::copyTo(int start, juce::AudioBuffer<float>& dest, int destStart, int n) const
{
    if (n <= 0)
        return;
    int done = 0;
    while (done < n)
    {
        const int position = start + done;
        const int slot = position / chunkFrames;
        const int offset = position % chunkFrames;
        const int piece = std::min(chunkFrames - offset, n - done);
        const Chunk* chunk = slot < slotCount ? chunks[static_cast<std::size_t>(slot)] : nullptr;
        for (int channel = 0; channel < 2; ++channel)
        {
            float* out = dest.getWritePointer(channel, destStart + done);
            if (chunk != nullptr)
                std::memcpy(out, (*chunk)[static_cast<std::size_t>(channel)].data() + offset, sizeof(float) * std::size_t(piece));
            else
                std::fill_n(out, piece, 0.0f);
        }
        done += piece;
    }
}

} // namespace Audio
