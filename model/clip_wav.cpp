#include "model/clip_wav.h"

#include "model/atomic_file.h"
#include "model/stereo_mixdown.h"
#include "model/stereo_pool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <stdexcept>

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

juce::File fileOf(const boost::filesystem::path& path)
{
    return juce::File(juce::String(path.string()));
}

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

std::optional<WavLayout> wav_layout(const boost::filesystem::path& file)
{
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::unique_ptr<juce::AudioFormatReader> reader(
        clip_wav_format().createReaderFor(fileOf(file).createInputStream().release(), true));
    if (reader == nullptr)
        return std::nullopt;
    return WavLayout { static_cast<int>(reader->numChannels), static_cast<int>(reader->bitsPerSample),
                       reader->usesFloatingPointData, reader->sampleRate, reader->lengthInSamples };
}

std::optional<ClipAudio> read_clip_wav(const boost::filesystem::path& file, StereoPool& pool)
{
    boost::system::error_code error;
    if (!boost::filesystem::is_regular_file(file, error))
        return std::nullopt;
    std::unique_ptr<juce::MemoryMappedAudioFormatReader> reader(clip_wav_format().createMemoryMappedReader(fileOf(file)));
    if (reader == nullptr || reader->numChannels == 0 || !(reader->sampleRate > 0) || !reader->mapEntireFile()
        || reader->getMappedSection().getStart() != 0)
        return std::nullopt;

    ClipAudio audio { pool.newBuffer(), reader->sampleRate };
    if (audio.buffer == nullptr)
        return std::nullopt;
    const auto channels = static_cast<int>(reader->numChannels);
    const std::int64_t frames = std::min<std::int64_t>(reader->getMappedSection().getLength(), StereoBuffer::capacity);
    const StereoMixdown mixdown(channels);
    juce::AudioBuffer<float> fileBlock(channels, StereoBuffer::chunkFrames);
    juce::AudioBuffer<float> stereo(2, StereoBuffer::chunkFrames);
    for (std::int64_t done = 0; done < frames;)
    {
        const int piece = static_cast<int>(std::min<std::int64_t>(StereoBuffer::chunkFrames, frames - done));
        if (!reader->read(&fileBlock, 0, piece, done, true, true))
            break;
        if (channels == 2)
            audio.buffer->copyFrom(static_cast<int>(done), fileBlock, piece);
        else
        {
            mixdown.fold(fileBlock.getArrayOfReadPointers(), piece, stereo.getWritePointer(0), stereo.getWritePointer(1));
            audio.buffer->copyFrom(static_cast<int>(done), stereo, piece);
        }
        done += piece;
    }
    return audio;
}

} // namespace Audio
