#include "model/mpeg_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace Audio {

namespace {

constexpr int bitrates[2][3][15] = {
    // MPEG 1: layers I, II, III
    { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
      { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
      { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
    // MPEG 2 and 2.5
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
};
constexpr int sampleRates[3][3] = { { 44100, 48000, 32000 }, { 22050, 24000, 16000 }, { 11025, 12000, 8000 } };

/// The ID3v2 header is 10 bytes: "ID3", version, flags, then a 28-bit size.
constexpr std::size_t id3HeaderBytes = 10;

struct MemoryReader
{
    const std::vector<std::uint8_t>* data;
    std::size_t position;
};

mpg123_ssize_t readMemory(void* handle, void* buffer, size_t bytes)
{
    auto* reader = static_cast<MemoryReader*>(handle);
    const std::size_t n = std::min(bytes, reader->data->size() - reader->position);
    std::memcpy(buffer, reader->data->data() + reader->position, n);
    reader->position += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seekMemory(void* handle, off_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(handle);
    const auto size = static_cast<off_t>(reader->data->size());
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(reader->position) : size;
    const off_t target = base + offset;
    if (target < 0 || target > size)
        return -1;
    reader->position = static_cast<std::size_t>(target);
    return target;
}

struct HandleDeleter
{
    void operator()(mpg123_handle* handle) const noexcept
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

void initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

std::string prefix(const std::string& path)
{
    return "Unable to read audio file: " + path;
}

} // namespace

std::optional<MpegFrameHeader> mpeg_frame_header(const std::vector<std::uint8_t>& data, std::size_t offset)
{
    if (offset + 4 > data.size())
        return std::nullopt;
    const std::uint8_t b1 = data[offset + 1], b2 = data[offset + 2], b3 = data[offset + 3];
    if (data[offset] != 0xFF || (b1 & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (b1 >> 3) & 3; // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const int layerBits = (b1 >> 1) & 3;
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    if (version == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    MpegFrameHeader header;
    header.layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    header.bitrateKbps = bitrates[mpeg1 ? 0 : 1][header.layer - 1][bitrateIndex];
    header.sampleRate = sampleRates[mpeg1 ? 0 : (version == 2 ? 1 : 2)][rateIndex];
    header.channels = (b3 >> 6) == 3 ? 1 : 2;
    const int padding = (b2 >> 1) & 1;
    if (header.bitrateKbps > 0)
    {
        const int bits = header.bitrateKbps * 1000;
        if (header.layer == 1)
            header.frameBytes = (12 * bits / header.sampleRate + padding) * 4;
        else if (header.layer == 3 && !mpeg1)
            header.frameBytes = 72 * bits / header.sampleRate + padding;
        else
            header.frameBytes = 144 * bits / header.sampleRate + padding;
    }
    return header;
}

std::optional<std::pair<std::size_t, MpegFrameHeader>> find_first_mpeg_frame(const std::vector<std::uint8_t>& data,
                                                                            std::size_t start)
{
    for (std::size_t offset = start; offset + 4 <= data.size(); ++offset)
    {
        const auto header = mpeg_frame_header(data, offset);
        if (!header)
            continue;
        if (header->frameBytes == 0)
            return std::pair { offset, *header }; // the free format: no length to confirm it by
        const std::size_t next = offset + static_cast<std::size_t>(header->frameBytes);
        if (next == data.size())
            return std::pair { offset, *header };
        const auto following = mpeg_frame_header(data, next);
        if (following && following->layer == header->layer && following->sampleRate == header->sampleRate)
            return std::pair { offset, *header };
    }
    return std::nullopt;
}

std::size_t mpeg_audio_start(const std::vector<std::uint8_t>& data)
{
    if (data.size() <= id3HeaderBytes || std::memcmp(data.data(), "ID3", 3) != 0)
        return 0;
    const std::size_t size = (std::size_t(data[6] & 0x7F) << 21) | (std::size_t(data[7] & 0x7F) << 14)
                             | (std::size_t(data[8] & 0x7F) << 7) | std::size_t(data[9] & 0x7F);
    return data.size() >= size + id3HeaderBytes ? size + id3HeaderBytes : 0;
}

void decode_mpeg(const std::vector<std::uint8_t>& data, const std::string& path, AudioBlockSink& sink)
{
    const std::size_t start = mpeg_audio_start(data);
    const auto first = find_first_mpeg_frame(data, start);
    if (!first)
        throw ClipReadException(prefix(path) + ": no audio found in the file");
    const MpegFrameHeader& header = first->second;
    if (header.bitrateKbps == 0)
        throw ClipReadException(prefix(path) + ": MPEG audio in the free format is not supported");

    AudioFileFormat format;
    format.sampleRate = header.sampleRate;
    format.channels = header.channels;
    // Whole seconds at the first frame's bit rate; it only sizes the thumbnails.
    const auto seconds = static_cast<std::int64_t>(data.size() * 8 / (std::size_t(header.bitrateKbps) * std::size_t(header.channels) * 1000));
    format.frames = seconds * header.sampleRate;

    initialiseLibrary();
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, &error));
    if (!handle)
        throw ClipReadException(prefix(path) + ": " + mpg123_plain_strerror(error));
    mpg123_param(handle.get(), MPG123_FLAGS, MPG123_QUIET, 0.0);
    // Every rate is accepted, so that a stream that changes its rate is not an
    // error the library reports; decoding stops at such a change instead.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t r = 0; r < rateCount; ++r)
        mpg123_format(handle.get(), rates[r], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    MemoryReader reader { &data, first->first };
    if (mpg123_replace_reader_handle(handle.get(), readMemory, seekMemory, nullptr) != MPG123_OK
        || mpg123_open_handle(handle.get(), &reader) != MPG123_OK)
        throw ClipReadException(prefix(path) + ": " + mpg123_strerror(handle.get()));

    sink.format(format);
    int channels = header.channels;
    std::vector<float> left;
    std::vector<float> right;
    std::int64_t decoded = 0;
    for (;;)
    {
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int result = mpg123_decode_frame(handle.get(), &frameNumber, &audio, &bytes);
        if (result == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            if (rate != header.sampleRate || channels < 1 || channels > 2)
                break;
            continue;
        }
        if (result != MPG123_OK)
            break; // the end, or damage the decoder cannot get past: keep what was decoded
        const int frames = static_cast<int>(bytes / (sizeof(std::int16_t) * static_cast<std::size_t>(channels)));
        if (frames <= 0)
            continue;
        left.resize(static_cast<std::size_t>(frames));
        right.resize(static_cast<std::size_t>(frames));
        const auto* samples = reinterpret_cast<const std::int16_t*>(audio);
        for (int f = 0; f < frames; ++f)
        {
            left[static_cast<std::size_t>(f)] = samples[f * channels] / 32768.0f;
            right[static_cast<std::size_t>(f)] = samples[f * channels + (channels > 1 ? 1 : 0)] / 32768.0f;
        }
        sink.block(left.data(), right.data(), frames);
        decoded += frames;
    }
    if (decoded == 0)
        throw ClipReadException(prefix(path) + ": no audio could be decoded");
}

} // namespace Audio
