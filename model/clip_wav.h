#pragma once
// The ".wav" media of audio clips: two channels of 32-bit float samples at
// the clip's rate. Written by the audio library's WAV writer, whole, to a
// temporary name renamed into place; read back through libsndfile into a
// pooled buffer, converting any other layout.
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace juce { class WavAudioFormat; }

namespace Audio {

class StereoBuffer;
class StereoPool;

/// The WAV format of every clip file written, built once.
juce::WavAudioFormat& clip_wav_format();

/// Writes frames [start, start + frames) of the buffer (none without a
/// buffer) as a clip WAV file. Throws std::runtime_error when it cannot.
void write_clip_wav(const boost::filesystem::path& file, const StereoBuffer* buffer, double sampleRate,
                    std::int64_t start, std::int64_t frames);

/// What a WAV file holds, read from its header.
struct WavLayout
{
    int channels = 0;
    int bitsPerSample = 0;
    bool floatingPoint = false;
    double sampleRate = 0;
    std::int64_t frames = 0;

    /// Two channels of 32-bit floats: the layout clips are written in.
    bool isClipLayout() const noexcept { return channels == 2 && bitsPerSample == 32 && floatingPoint; }
};

/// The layout of a readable WAV file, or nothing.
std::optional<WavLayout> wav_layout(const boost::filesystem::path& file);

struct ClipAudio
{
    std::shared_ptr<StereoBuffer> buffer;
    double sampleRate = 0;
    /// For a file that ends before the audio its header announces, or holds
    /// more than a take can: how much of it the take holds, in the user's
    /// words. Empty for a file read whole.
    std::string cutShort;
};

/// Reads a clip WAV file into a new buffer of the pool (at most a buffer's
/// capacity of frames); another layout is converted to stereo floats.
/// Nothing when the file is missing, no readable WAV file or cannot be read
/// to its end; `problem`, when given, then says why. A file cut short after
/// its header gives the audio it holds, and a longer one than a buffer
/// holds its first buffer's worth; cutShort says so.
std::optional<ClipAudio> read_clip_wav(const boost::filesystem::path& file, StereoPool& pool,
                                       std::string* problem = nullptr);

} // namespace Audio
