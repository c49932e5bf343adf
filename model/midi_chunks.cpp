#include "model/midi_chunks.h"

#include <boost/filesystem/operations.hpp>

#include <array>
#include <cstdint>
#include <fstream>

namespace Midi {

namespace {

/// The audio library refuses larger files; so do we.
constexpr std::size_t largestFile = 200u * 1024u * 1024u;

std::uint32_t bigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

/// Reads a variable-length quantity (at most four bytes) at `pos`; false when it runs past `size`.
bool readVariableLength(const unsigned char* data, std::size_t size, std::size_t& pos, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (pos >= size)
            return false;
        const unsigned char byte = data[pos++];
        value = (value << 7) | (byte & 0x7Fu);
        if ((byte & 0x80u) == 0)
            return true;
    }
    return false;
}

/// Data bytes that follow a channel or system common status byte.
std::size_t dataBytesAfter(unsigned char status)
{
    switch (status & 0xF0u)
    {
    case 0xC0:
    case 0xD0:
        return 1;
    case 0xF0:
        if (status == 0xF1 || status == 0xF3)
            return 1;
        if (status == 0xF2)
            return 2;
        return 0;
    default:
        return 2;
    }
}

/// A one-track file holding the header's format word and division and one track chunk.
std::vector<unsigned char> singleTrackFile(const unsigned char* header, const unsigned char* chunk, std::size_t chunkSize)
{
    std::vector<unsigned char> file;
    file.reserve(14 + 8 + chunkSize);
    const unsigned char mthd[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1 };
    file.insert(file.end(), std::begin(mthd), std::end(mthd));
    file.push_back(header[12]);
    file.push_back(header[13]);
    const unsigned char mtrk[] = { 'M', 'T', 'r', 'k' };
    file.insert(file.end(), std::begin(mtrk), std::end(mtrk));
    const auto n = static_cast<std::uint32_t>(chunkSize);
    file.push_back(static_cast<unsigned char>(n >> 24));
    file.push_back(static_cast<unsigned char>(n >> 16));
    file.push_back(static_cast<unsigned char>(n >> 8));
    file.push_back(static_cast<unsigned char>(n));
    file.insert(file.end(), chunk, chunk + chunkSize);
    return file;
}

} // namespace

bool track_events_are_whole(const unsigned char* data, std::size_t size)
{
    std::size_t pos = 0;
    unsigned char running = 0;
    while (pos < size)
    {
        std::uint32_t delta = 0;
        if (!readVariableLength(data, size, pos, delta) || pos >= size)
            return false;
        const unsigned char first = data[pos];
        if (first == 0xFF)
        {
            pos += 2; // the status and the meta type
            std::uint32_t length = 0;
            if (pos > size || !readVariableLength(data, size, pos, length) || length > size - pos)
                return false;
            pos += length;
            continue;
        }
        if (first == 0xF0 || first == 0xF7)
        {
            ++pos;
            std::uint32_t length = 0;
            if (!readVariableLength(data, size, pos, length) || length > size - pos)
                return false;
            pos += length;
            running = 0;
            continue;
        }
        unsigned char status = first;
        if ((first & 0x80u) != 0)
        {
            ++pos;
            if (first < 0xF0)
                running = first;
        }
        else if (running == 0)
            return false;
        else
            status = running;
        const std::size_t count = dataBytesAfter(status);
        if (count > size - pos)
            return false;
        pos += count;
    }
    return true;
}

std::optional<std::vector<FileTrack>> read_midi_data_whole_tracks(const void* bytes, std::size_t size)
{
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (size < 14 || bigEndian32(data) != bigEndian32(reinterpret_cast<const unsigned char*>("MThd")))
        return std::nullopt;
    const std::uint32_t headerLength = bigEndian32(data + 4);
    if (headerLength < 6 || headerLength > size - 8)
        return std::nullopt;
    if (data[12] == 0 && data[13] == 0)
        return std::nullopt;

    std::vector<FileTrack> tracks;
    std::size_t pos = 8 + std::size_t(headerLength);
    while (size - pos >= 8)
    {
        const unsigned char* chunk = data + pos;
        const std::uint32_t length = bigEndian32(chunk + 4);
        if (length > size - pos - 8)
            break; // cut short: what follows never arrived
        const bool isTrack = bigEndian32(chunk) == bigEndian32(reinterpret_cast<const unsigned char*>("MTrk"));
        if (isTrack && track_events_are_whole(chunk + 8, length))
        {
            const auto file = singleTrackFile(data, chunk + 8, length);
            if (auto read = read_midi_data(file.data(), file.size()); read && read->size() == 1)
                tracks.push_back(std::move(read->front()));
        }
        pos += 8 + std::size_t(length);
    }
    return tracks;
}

std::optional<std::vector<FileTrack>> read_midi_file_whole_tracks(const std::string& path)
{
    boost::system::error_code error;
    if (path.empty() || !boost::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const auto length = boost::filesystem::file_size(path, error);
    if (error || length > largestFile)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::vector<char> bytes(static_cast<std::size_t>(length));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return read_midi_data_whole_tracks(bytes.data(), bytes.size());
}

} // namespace Midi
