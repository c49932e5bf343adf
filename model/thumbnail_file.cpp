#include "model/thumbnail_file.h"

#include <boost/filesystem/operations.hpp>

#include <cstring>
#include <fstream>
#include <optional>

namespace Audio {

namespace {

template <class Integer>
void put(std::vector<std::uint8_t>& bytes, Integer value)
{
    using Unsigned = std::make_unsigned_t<Integer>;
    const auto bits = static_cast<Unsigned>(value);
    for (std::size_t i = 0; i < sizeof(Integer); ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void putEntry(std::vector<std::uint8_t>& bytes, const MinMax& entry)
{
    bytes.push_back(entry.first);
    bytes.push_back(entry.second);
}

void putEntry(std::vector<std::uint8_t>& bytes, unsigned char entry)
{
    bytes.push_back(entry);
}

template <class T>
std::vector<std::uint8_t> bytesOf(const SharedThumbnail<T>& thumbnail)
{
    std::vector<std::uint8_t> bytes;
    put<std::int32_t>(bytes, thumbnail.samples.load());
    put<std::int32_t>(bytes, static_cast<std::int32_t>(thumbnail.levels.size()));
    for (const auto& level : thumbnail.levels)
    {
        const auto entries = level.to_vector();
        put<std::int64_t>(bytes, static_cast<std::int64_t>(entries.size()));
        for (const auto& entry : entries)
            putEntry(bytes, entry);
    }
    return bytes;
}

/// Reads little-endian fields and never past the end.
class Reader
{
public:
    explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    template <class Integer>
    std::optional<Integer> take()
    {
        if (remaining() < sizeof(Integer))
            return std::nullopt;
        std::make_unsigned_t<Integer> bits = 0;
        for (std::size_t i = 0; i < sizeof(Integer); ++i)
            bits |= static_cast<std::make_unsigned_t<Integer>>(bytes_[position_ + i]) << (8 * i);
        position_ += sizeof(Integer);
        return static_cast<Integer>(bits);
    }

    std::size_t remaining() const noexcept { return bytes_.size() - position_; }
    const std::uint8_t* here() const noexcept { return bytes_.data() + position_; }
    void skip(std::size_t n) noexcept { position_ += n; }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

MinMax entryAt(const std::uint8_t* p, MinMax*) { return { p[0], p[1] }; }
unsigned char entryAt(const std::uint8_t* p, unsigned char*) { return p[0]; }

template <class T>
bool readInto(SharedThumbnail<T>& thumbnail, const std::vector<std::uint8_t>& bytes)
{
    constexpr std::size_t entrySize = sizeof(T) == 2 ? 2 : 1;
    Reader reader(bytes);
    const auto samples = reader.take<std::int32_t>();
    const auto levelCount = reader.take<std::int32_t>();
    if (!samples || !levelCount || *samples < 0 || *levelCount < 0)
        return false;
    std::vector<std::vector<T>> levels;
    for (std::int32_t k = 0; k < *levelCount && static_cast<std::size_t>(k) < thumbnail.levels.size(); ++k)
    {
        const auto count = reader.take<std::int64_t>();
        // The count is bounded by what the file holds, never trusted on its own.
        if (!count || *count < 0 || static_cast<std::uint64_t>(*count) > reader.remaining() / entrySize)
            return false;
        std::vector<T> entries(static_cast<std::size_t>(*count));
        for (auto& entry : entries)
        {
            entry = entryAt(reader.here(), static_cast<T*>(nullptr));
            reader.skip(entrySize);
        }
        levels.push_back(std::move(entries));
    }
    thumbnail.samples.store(*samples);
    for (std::size_t k = 0; k < levels.size(); ++k)
        thumbnail.levels[k].assign(levels[k]);
    return true;
}

/// A thumbnail of the longest clip a buffer holds, every level, with room to spare.
constexpr std::uintmax_t largestThumbnailFile = 64u * 1024u * 1024u;

} // namespace

std::vector<std::uint8_t> thumbnail_bytes(const MinMaxThumbnail& thumbnail)
{
    return bytesOf(thumbnail);
}

std::vector<std::uint8_t> thumbnail_bytes(const RmsThumbnail& thumbnail)
{
    return bytesOf(thumbnail);
}

bool read_thumbnail(MinMaxThumbnail& thumbnail, const std::vector<std::uint8_t>& bytes)
{
    return readInto(thumbnail, bytes);
}

bool read_thumbnail(RmsThumbnail& thumbnail, const std::vector<std::uint8_t>& bytes)
{
    return readInto(thumbnail, bytes);
}

std::optional<std::vector<std::uint8_t>> read_thumbnail_file(const boost::filesystem::path& file)
{
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error))
        return std::nullopt;
    const auto size = boost::filesystem::file_size(file, error);
    if (error || size > largestThumbnailFile)
        return std::nullopt;
    std::ifstream in(file.string(), std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    return bytes;
}

} // namespace Audio
