#pragma once
// Waveform pyramids. A level grows entry by entry (from the audio thread
// while a take records) while views read it from the main thread: entries
// live in blocks that never move, and readers read only below the published
// entry count.
#include "model/realtime_thread.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Audio {

/// One level of a thumbnail: entries appended by one writer, read by any number of readers.
template <class T>
class ThumbnailLevel
{
public:
    ThumbnailLevel() = default;
    ThumbnailLevel(const ThumbnailLevel& other) { assign(other.to_vector()); }
    ThumbnailLevel& operator=(const ThumbnailLevel& other)
    {
        if (this != &other)
            assign(other.to_vector());
        return *this;
    }
    ~ThumbnailLevel() { release_(); }

    /// Entries that readers may read.
    std::size_t size() const noexcept { return count_.load(std::memory_order_acquire); }
    bool empty() const noexcept { return size() == 0; }
    /// Entry i, for i below size().
    const T& operator[](std::size_t i) const noexcept
    {
        const auto [block, offset] = locate_(i);
        return blocks_[block].load(std::memory_order_acquire)[offset];
    }

    /// Makes room for `n` entries, so that appending up to there never allocates.
    void reserve(std::size_t n)
    {
        while (capacity_ < n)
            addBlock_();
    }

    /// The writer: appends one entry. Beyond the reserved room it allocates,
    /// except on a real-time thread, where the entry is refused and the level
    /// stops growing for good (so that its entries keep their positions).
    bool push_back(const T& entry) noexcept
    {
        const std::size_t n = count_.load(std::memory_order_relaxed);
        if (sealed_)
            return false;
        if (n == capacity_)
        {
            if (Utility::isRealtimeThread() || !tryAddBlock_())
            {
                sealed_ = true;
                return false;
            }
        }
        const auto [block, offset] = locate_(n);
        blocks_[block].load(std::memory_order_relaxed)[offset] = entry;
        count_.store(n + 1, std::memory_order_release);
        return true;
    }

    /// Replaces the entries; only while no reader reads the level.
    void assign(const std::vector<T>& entries)
    {
        release_();
        reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const auto [block, offset] = locate_(i);
            blocks_[block].load(std::memory_order_relaxed)[offset] = entries[i];
        }
        count_.store(entries.size(), std::memory_order_release);
    }

    std::vector<T> to_vector() const
    {
        std::vector<T> entries(size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = (*this)[i];
        return entries;
    }

private:
    // Block b holds firstBlock << b entries, so few blocks cover any clip.
    static constexpr std::size_t firstBlock = 256;
    static constexpr int blockBits = 8; // log2(firstBlock)
    static constexpr int maxBlocks = 40;

    static std::pair<std::size_t, std::size_t> locate_(std::size_t i) noexcept
    {
        const std::size_t j = i + firstBlock;
        const std::size_t block = static_cast<std::size_t>(std::bit_width(j)) - 1 - blockBits;
        return { block, j - (firstBlock << block) };
    }

    bool tryAddBlock_() noexcept
    {
        try
        {
            addBlock_();
            return true;
        }
        catch (...)
        {
            return false;
        }
    }

    void addBlock_()
    {
        if (blockCount_ == maxBlocks)
            throw std::bad_alloc();
        const std::size_t entries = firstBlock << blockCount_;
        blocks_[blockCount_].store(new T[entries](), std::memory_order_release);
        ++blockCount_;
        capacity_ += entries;
    }

    void release_() noexcept
    {
        count_.store(0, std::memory_order_release);
        for (std::size_t b = 0; b < blockCount_; ++b)
            delete[] blocks_[b].exchange(nullptr);
        blockCount_ = 0;
        capacity_ = 0;
        sealed_ = false;
    }

    std::array<std::atomic<T*>, maxBlocks> blocks_ {};
    std::size_t blockCount_ = 0;
    std::size_t capacity_ = 0;
    std::atomic<std::size_t> count_ { 0 };
    bool sealed_ = false;
};

/// A waveform pyramid: level k holds one entry per 8 × 2^k mono samples.
template <class T>
struct SharedThumbnail
{
    /// Mono samples per entry of level 0.
    static constexpr int samplesPerEntry = 8;
    /// Levels of a min/max thumbnail.
    static constexpr int allLevels = 7;

    /// Appends empty levels with room for a clip of `s` mono samples: seven
    /// levels, or only one without `everyLevel`. Existing levels stay.
    void init(int s, bool everyLevel)
    {
        const int count = everyLevel ? allLevels : 1;
        const std::size_t clipSamples = s > 0 ? static_cast<std::size_t>(s) : 0;
        for (int k = 0; k < count; ++k)
        {
            levels.emplace_back();
            levels.back().reserve(clipSamples >> (k + 3));
        }
    }

    /// No samples and no levels.
    void clear()
    {
        samples.store(0);
        levels.clear();
    }

    SharedThumbnail() = default;
    SharedThumbnail(const SharedThumbnail& other) : samples(other.samples.load()), levels(other.levels) {}
    SharedThumbnail& operator=(const SharedThumbnail& other)
    {
        samples.store(other.samples.load());
        levels = other.levels;
        return *this;
    }

    /// Mono samples turned into level-0 entries.
    std::atomic<int> samples { 0 };
    std::vector<ThumbnailLevel<T>> levels;
};

/// How far a group of samples went below zero and above zero, as 0-255 for 0.0-1.0.
using MinMax = std::pair<unsigned char, unsigned char>;
using MinMaxThumbnail = SharedThumbnail<MinMax>;
using RmsThumbnail = SharedThumbnail<unsigned char>;

} // namespace Audio
