#include "model/clip_wav.h"

#include "model/atomic_file.h"
#include "model/stereo_mixdown.h"
#include "model/stereo_pool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sndfile.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Audio {

namespace {

/// Hands the WAV writer a stream it may "own" without closing the real one,
/// which belongs to the atomic file writer.
class BorrowedStream final : public juce::OutputStream
{
public:
    explicit BorrowedStream(juce::OutputStream& target) : target_(target) {}
    void flush() override { target_.flush(); }
    bool setPosition(juce::int64 position) override { return target_.setPosition(position); }
    juce::int64 getPosition() override { return target_.getPosition(); }
    bool write(const void* data, size_t bytes) override { return target_.write(data, bytes); }

private:
    juce::OutputStream& target_;
};

} // namespace

juce::WavAudioFormat& clip_wav_format()
{
    static juce::WavAudioFormat format;
    return format;
}

void write_clip_wav(const boost::filesystem::path& file, const StereoBuffer* buffer, double sampleRate,
                    std::int64_t start, std::int64_t frames)
{
    Utility::write_file_atomically(file, [&](juce::OutputStream& out) {
        std::unique_ptr<juce::AudioFormatWriter> writer(
            clip_wav_format().createWriterFor(new BorrowedStream(out), sampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            throw std::runtime_error("Unable to write " + file.string() + ": no WAV writer for a rate of "
                                     + std::to_string(sampleRate));
        std::int64_t done = 0;
        while (buffer != nullptr && done < frames)
        {
            const std::int64_t position = start + done;
            const auto slot = static_cast<std::size_t>(position / StereoBuffer::chunkFrames);
            const int offset = static_cast<int>(position % StereoBuffer::chunkFrames);
            const int piece = static_cast<int>(std::min<std::int64_t>(StereoBuffer::chunkFrames - offset, frames - done));
            const Chunk* chunk = slot < buffer->chunks.size() ? buffer->chunks[slot] : nullptr;
            if (chunk != nullptr)
            {
                const float* channels[2] = { (*chunk)[0].data() + offset, (*chunk)[1].data() + offset };
                if (!writer->writeFromFloatArrays(channels, 2, piece))
                    throw std::runtime_error("Unable to write " + file.string() + ": the disk may be full");
            }
            done += piece;
        }
        writer.reset(); // completes the header
    });
}

namespace {

struct SndfileCloser
{
    void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

/// A clip file has two channels; other counts are converted, up to what any real file has.
constexpr int maxChannels = 1024;

/// The file opened for reading when it is a WAV file of a usable layout;
/// else null, with why in `problem`.
Sndfile openWav(const boost::filesystem::path& file, SF_INFO& info, std::string& problem)
{
    boost::system::error_code error;
    const auto status = boost::filesystem::status(file, error);
    if (!boost::filesystem::exists(status))
    {
        problem = "the file is missing";
        return nullptr;
    }
    if (!boost::filesystem::is_regular_file(status))
    {
        problem = "it is not a file";
        return nullptr;
    }
    Sndfile opened(sf_open(file.c_str(), SFM_READ, &info));
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (!opened)
        problem = std::string("it cannot be read as audio (") + sf_strerror(nullptr) + ")";
    else if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)
        problem = "it is no WAV file";
    else if (info.channels < 1 || info.channels > maxChannels)
        problem = "its header claims " + std::to_string(info.channels) + " channels";
    else if (info.samplerate <= 0)
        problem = "its header claims a sample rate of " + std::to_string(info.samplerate);
    else if (info.frames < 0)
        problem = "its header claims a negative length";
    else
        return opened;
    return nullptr;
}

/// The share of the audio a WAV file's header announces that the file holds,
/// when it holds less: the bytes after the start of its "data" chunk against
/// the chunk's declared size. Nothing for a whole file, or one whose chunks
/// cannot be followed (RF64 declares its sizes elsewhere).
std::optional<double> presentShare(const boost::filesystem::path& file)
{
    std::ifstream in(file.string(), std::ios::binary);
    char header[12];
    if (!in.read(header, sizeof header) || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return std::nullopt;
    boost::system::error_code error;
    const auto size = boost::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    std::uint64_t at = sizeof header;
    // A real file has a handful of chunks before its audio.
    for (int chunk = 0; chunk < 64 && at + 8 <= size; ++chunk)
    {
        unsigned char head[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(head), sizeof head))
            return std::nullopt;
        const std::uint64_t length = std::uint64_t(head[4]) | std::uint64_t(head[5]) << 8 | std::uint64_t(head[6]) << 16
                                     | std::uint64_t(head[7]) << 24;
        if (std::memcmp(head, "data", 4) == 0)
        {
            const std::uint64_t present = size - (at + 8);
            if (length == 0xffffffffu || present >= length)
                return std::nullopt;
            return static_cast<double>(present) / static_cast<double>(length);
        }
        at += 8 + length + (length & 1);
    }
    return std::nullopt;
}

int bitsOf(int subtype)
{
    switch (subtype)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    default: return 0;
    }
}

} // namespace

// The song's own clip files are read through libsndfile rather than the
// audio library's WAV reader: that one believes the counts of a damaged
// header (a cue chunk of millions of points) and exhausts memory on them.
std::optional<WavLayout> wav_layout(const boost::filesystem::path& file)
{
    SF_INFO info {};
    std::string problem;
    if (!openWav(file, info, problem))
        return std::nullopt;
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    return WavLayout { info.channels, bitsOf(subtype), subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE,
                       static_cast<double>(info.samplerate), static_cast<std::int64_t>(info.frames) };
}

std::optional<ClipAudio> read_clip_wav(const boost::filesystem::path& file, StereoPool& pool, std::string* problem)
{
    std::string why;
    const auto failed = [&](std::string reason) -> std::optional<ClipAudio> {
        if (problem != nullptr)
            *problem = std::move(reason);
        return std::nullopt;
    };
    SF_INFO info {};
    const auto in = openWav(file, info, why);
    if (!in)
        return failed(why);
    ClipAudio audio { pool.newBuffer(), static_cast<double>(info.samplerate) };
    if (audio.buffer == nullptr)
        return failed("no memory is left for its audio");
    const int channels = info.channels;
    const std::int64_t frames = std::min<std::int64_t>(info.frames, StereoBuffer::capacity);
    const StereoMixdown mixdown(channels);
    // Pieces hold a bounded number of samples whatever the channel count.
    constexpr int pieceSamples = 1 << 20;
    const int pieceFrames = std::clamp(pieceSamples / channels, 1, StereoBuffer::chunkFrames);
    std::vector<float> interleaved(static_cast<std::size_t>(pieceFrames) * static_cast<std::size_t>(channels));
    std::vector<float> left(static_cast<std::size_t>(pieceFrames));
    std::vector<float> right(static_cast<std::size_t>(pieceFrames));
    std::int64_t done = 0;
    while (done < frames)
    {
        const auto wanted = static_cast<sf_count_t>(std::min<std::int64_t>(pieceFrames, frames - done));
        const sf_count_t read = sf_readf_float(in.get(), interleaved.data(), wanted);
        if (read <= 0)
            break;
        mixdown.fold(interleaved.data(), static_cast<int>(read), left.data(), right.data());
        if (audio.buffer->append(left.data(), right.data(), static_cast<int>(read)) != read)
            break;
        done += read;
    }
    // A file cut short inside its data: what it holds past the damage is
    // not lost by being read as a shorter take.
    if (done < frames)
        return failed("only " + std::to_string(done) + " of its " + std::to_string(frames) + " frames can be read");
    if (info.frames > frames)
    {
        // Longer than a take can hold: the take opens with what it can hold.
        char text[200];
        std::snprintf(text, sizeof text,
                      "it holds %.2f s, more than a take can hold: the take opens cut at %.2f s, and the file stays as "
                      "it is",
                      static_cast<double>(info.frames) / audio.sampleRate,
                      static_cast<double>(done) / audio.sampleRate);
        audio.cutShort = text;
    }
    else if (const auto share = presentShare(file))
    {
        const double seconds = static_cast<double>(done) / audio.sampleRate;
        char text[160];
        std::snprintf(text, sizeof text, "it is cut short: only %.2f s of its %.2f s are there, and the take opens with those",
                      seconds, *share > 0 ? seconds / *share : 0.0);
        audio.cutShort = text;
    }
    return audio;
}

} // namespace Audio
