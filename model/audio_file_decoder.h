#pragma once
// Decoding of imported audio files into stereo blocks: libsndfile for WAV,
// AIFF, FLAC, Ogg and MP3, and an MPEG decoder for files libsndfile does not
// take. The audio keeps the file's sample rate.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Audio {

/// An audio file that cannot be imported; what() is the message for the user.
class ClipReadException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct AudioFileFormat
{
    double sampleRate = 0;
    /// The file's own channel count (blocks are always stereo).
    int channels = 0;
    /// Frames the file holds, or an estimate for MPEG files (it only sizes storage).
    std::int64_t frames = 0;
};

/// Receives the decoded audio.
class AudioBlockSink
{
public:
    virtual ~AudioBlockSink() = default;
    /// Called once, before the first block.
    virtual void format(const AudioFileFormat& format) = 0;
    /// Called per decoded block; `left` and `right` hold `frames` samples.
    virtual void block(const float* left, const float* right, int frames) = 0;
};

/// Decodes the file into the sink. Throws ClipReadException with
/// "Unable to read audio file: " and the path (and the decoder's reason).
void decode_audio_file(const std::string& path, AudioBlockSink& sink);

} // namespace Audio
