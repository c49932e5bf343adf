#pragma once
// The audio take: the stereo samples of one recording or imported file in a
// pooled buffer, the tempo and sample rate it was made at, the pad frames
// around recorded audio, and its two waveform thumbnails.
#include "model/audio_file_decoder.h"
#include "model/clip.h"
#include "model/media_stamp.h"
#include "model/progress_share.h"
#include "model/shared_thumbnail.h"

#include <memory>

namespace Audio {

class StereoBuffer;
class StereoPool;

class Clip final : public Score::Clip
{
public:
    /// Pad frames around a recorded take.
    static constexpr std::int32_t recordedPad = 128;

    /// A new empty clip at the song's tempo and the engine's sample rate, with a buffer from the registry's pool.
    Clip(const Score::ClipRegistry& registry, std::int32_t take);
    /// The same, with thumbnails sized for a take of `beats` beats (the recorder's clips).
    Clip(const Score::ClipRegistry& registry, std::int32_t take, double beats);
    /// The clip part of a clip element; no audio yet (load_media_ reads it).
    explicit Clip(const juce::XmlElement* element);
    ~Clip() override;

    std::unique_ptr<juce::XmlElement> write() const override;
    int clip_type() const override { return 0; }
    std::unique_ptr<Score::Clip> clone(const Score::ClipRegistry& registry) const override;
    /// Writes the audio without its pad frames as a WAV file; throws std::runtime_error when it cannot.
    void exportFile(const std::string& path) const override;
    /// Replaces the audio by the decoded file, at the file's rate. Throws
    /// ClipReadException; the clip's name is set first and its audio stays
    /// unchanged when the file cannot be read.
    void importFile(const std::string& path, std::atomic<double>* progress) override;
    /// The same, reporting the decoding's progress across `progress`'s share of its cell.
    void importFile(const std::string& path, const Score::ProgressShare& progress);
    /// frames × tempo ÷ 60 ÷ sample rate; 0 without audio.
    double length() const override;
    /// Writes the ".wav" when it is missing or does not hold this audio, and
    /// both thumbnail files every time; throws std::runtime_error when it cannot.
    void write_media(boost::filesystem::path songFolder) const override;

    /// Reads the clip's media from the song folder (the registry's reader):
    /// the ".wav" into a new buffer, the thumbnails from their files, or
    /// rebuilt from the audio (and written back unless `songIsNew`) when
    /// they are missing or damaged. A missing or unreadable ".wav" leaves the
    /// clip without audio.
    void load_media_(const boost::filesystem::path& songFolder, bool songIsNew, StereoPool& pool);

    /// Frames of audio held (pad frames included); 0 without a buffer.
    int frames() const noexcept;

    /// The song tempo the clip's frames correspond to, within 60-230.
    double tempo;
    /// Sample rate of the buffer's frames, in Hz.
    double sample_rate;
    /// Pad frames at each end of the buffer: 128 for a recorded take, 0 for an import.
    std::int32_t padSamples;
    std::shared_ptr<StereoBuffer> buffer;
    MinMaxThumbnail minMaxThumbnail;
    RmsThumbnail rmsThumbnail;

private:
    /// The clip's file `suffix` in the song folder's "audio" folder.
    boost::filesystem::path mediaPath_(const boost::filesystem::path& songFolder, const char* suffix) const;

    /// What the thumbnail files were last written from (write_media).
    mutable Utility::MediaStamp minMaxWritten_;
    mutable Utility::MediaStamp rmsWritten_;
};

/// "my loop 01" for my_loop_01.wav: the file name without its last
/// extension, every "_" turned into a space.
std::string clip_name_for_file(const std::string& path);

} // namespace Audio
