#pragma once
// Waveform pyramids. A level grows entry by entry (from the audio thread
// while a take records) while views read it from the main thread: entries
// live in blocks that never move, and readers read only below the published
// entry count.
#include "model/realtime_thread.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Audio {

namespace thumbnail_detail {
/// Numbers the contents of thumbnail levels (see ThumbnailLevel::lineage).
inline std::atomic<std::uint64_t> lineages { 0 };
} // namespace thumbnail_detail

/// One level of a thumbnail: entries appended by one writer, read by any number of readers.
template <class T>
class ThumbnailLevel
{
    static_assert(std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    ThumbnailLevel() = default;
    ThumbnailLevel(const ThumbnailLevel& other) { assign(other.to_vector()); }
    ThumbnailLevel& operator=(const ThumbnailLevel& other)
    {
        if (this != &other)
            assign(other.to_vector());
        return *this;
    }
    /// Moving keeps the blocks, and with them the room reserved; only while no reader reads either level.
    ThumbnailLevel(ThumbnailLevel&& other) noexcept { take_(other); }
    ThumbnailLevel& operator=(ThumbnailLevel&& other) noexcept
    {
        if (this != &other)
        {
            release_();
            take_(other);
        }
        return *this;
    }
    ~ThumbnailLevel() { release_(); }

    /// Entries that readers may read.
    std::size_t size() const noexcept { return count_.load(std::memory_order_acquire); }
    /// A number no other content of a level had: it changes whenever the
    /// entries are replaced (assigned, cleared, moved away) rather than
    /// appended to, and travels with them when they move to another level.
    /// With size(), it tells whether the level holds what it held before.
    std::uint64_t lineage() const noexcept { return lineage_; }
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
        if (writeOffset_ == writeBlockSize_ && !nextWriteBlock_())
            return false;
        std::construct_at(writeBlock_ + writeOffset_++, entry);
        previous_ = last_;
        last_ = entry;
        count_.store(++written_, std::memory_order_release);
        return true;
    }

    /// The writer: appends n entries at once and publishes them together;
    /// returns how many were appended (fewer once the level stops growing).
    std::size_t append(const T* entries, std::size_t n) noexcept
    {
        std::size_t done = 0;
        while (done < n)
        {
            if (writeOffset_ == writeBlockSize_ && !nextWriteBlock_())
                break;
            const std::size_t piece = std::min(n - done, writeBlockSize_ - writeOffset_);
            for (std::size_t i = 0; i < piece; ++i)
                std::construct_at(writeBlock_ + writeOffset_ + i, entries[done + i]);
            writeOffset_ += piece;
            done += piece;
        }
        if (done > 0)
        {
            previous_ = done > 1 ? entries[done - 2] : last_;
            last_ = entries[done - 1];
            written_ += done;
            count_.store(written_, std::memory_order_release);
        }
        return done;
    }

    /// The writer's view: entries written, and the last one of them.
    std::size_t written() const noexcept { return written_; }
    const T& lastWritten() const noexcept { return last_; }

    /// Replaces the entries; only while no reader reads the level.
    void assign(const std::vector<T>& entries)
    {
        release_();
        reserve(entries.size());
        for (const T& entry : entries)
            push_back(entry);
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

    /// Moves the writer on to the next block, allocating it when it is not
    /// there yet (never on a real-time thread); once that fails the level
    /// stops growing for good, so that its entries keep their positions.
    bool nextWriteBlock_() noexcept
    {
        if (sealed_)
            return false;
        const std::size_t next = writeBlock_ == nullptr ? 0 : writeBlockIndex_ + 1;
        if (next == blockCount_)
        {
            bool added = false;
            if (!Utility::isRealtimeThread())
            {
                try
                {
                    addBlock_();
                    added = true;
                }
                catch (...)
                {
                }
            }
            if (!added)
            {
                sealed_ = true;
                return false;
            }
        }
        writeBlockIndex_ = next;
        writeBlock_ = blocks_[next].load(std::memory_order_relaxed);
        writeBlockSize_ = firstBlock << next;
        writeOffset_ = 0;
        return true;
    }

    void addBlock_()
    {
        if (blockCount_ == maxBlocks)
            throw std::bad_alloc();
        // Raw storage: an entry's lifetime begins when the writer writes it,
        // and nothing reads beyond the written entries.
        const std::size_t entries = firstBlock << blockCount_;
        blocks_[blockCount_].store(static_cast<T*>(::operator new(entries * sizeof(T))), std::memory_order_release);
        ++blockCount_;
        capacity_ += entries;
    }

    static std::uint64_t newLineage_() noexcept
    {
        return thumbnail_detail::lineages.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    void take_(ThumbnailLevel& other) noexcept
    {
        lineage_ = std::exchange(other.lineage_, newLineage_());
        for (std::size_t b = 0; b < other.blockCount_; ++b)
            blocks_[b].store(other.blocks_[b].exchange(nullptr));
        blockCount_ = std::exchange(other.blockCount_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        count_.store(other.count_.exchange(0));
        sealed_ = std::exchange(other.sealed_, false);
        writeBlock_ = std::exchange(other.writeBlock_, nullptr);
        writeBlockIndex_ = std::exchange(other.writeBlockIndex_, 0);
        writeBlockSize_ = std::exchange(other.writeBlockSize_, 0);
        writeOffset_ = std::exchange(other.writeOffset_, 0);
        written_ = std::exchange(other.written_, 0);
        last_ = std::exchange(other.last_, T {});
        previous_ = std::exchange(other.previous_, T {});
    }

    void release_() noexcept
    {
        lineage_ = newLineage_();
        count_.store(0, std::memory_order_release);
        for (std::size_t b = 0; b < blockCount_; ++b)
            ::operator delete(blocks_[b].exchange(nullptr));
        blockCount_ = 0;
        capacity_ = 0;
        sealed_ = false;
        writeBlock_ = nullptr;
        writeBlockIndex_ = 0;
        writeBlockSize_ = 0;
        writeOffset_ = 0;
        written_ = 0;
        last_ = previous_ = T {};
    }

    std::array<std::atomic<T*>, maxBlocks> blocks_ {};
    std::size_t blockCount_ = 0;
    std::size_t capacity_ = 0;
    std::atomic<std::size_t> count_ { 0 };
    bool sealed_ = false;
    // The writer's own position, so that an append is a store and a count.
    T* writeBlock_ = nullptr;
    std::size_t writeBlockIndex_ = 0;
    std::size_t writeBlockSize_ = 0;
    std::size_t writeOffset_ = 0;
    std::size_t written_ = 0;
    T last_ {};
    T previous_ {};
    std::uint64_t lineage_ = newLineage_();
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
        levels.reserve(levels.size() + static_cast<std::size_t>(count));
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

    /// Numbers that change whenever the content does (the samples, and each
    /// level's lineage and size), read before the content: a file written
    /// from the thumbnail after reading them holds at least that version.
    std::vector<std::uint64_t> version() const
    {
        std::vector<std::uint64_t> numbers;
        numbers.reserve(2 + 2 * levels.size());
        numbers.push_back(static_cast<std::uint64_t>(samples.load()));
        numbers.push_back(levels.size());
        for (const auto& level : levels)
        {
            numbers.push_back(level.lineage());
            numbers.push_back(level.size());
        }
        return numbers;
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
