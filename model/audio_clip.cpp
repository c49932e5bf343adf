#include "model/audio_clip.h"

#include "model/xml_names.h"

#include "application/document.h"
#include "audio/transport.h"
#include "base/dispatch.h"
#include "model/atomic_file.h"
#include "model/clip_registry.h"
#include "model/clip_wav.h"
#include "model/guid.h"
#include "model/stereo_pool.h"
#include "model/tempo.h"
#include "model/thumbnail_file.h"
#include "model/thumbnail_processor.h"
#include "model/written_files.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

double songTempo(const Score::ClipRegistry& registry)
{
    const Application::Document* song = Application::song_of(&registry);
    return song != nullptr && song->transport != nullptr ? Score::sanitize_tempo(song->transport->bpm.load())
                                                         : Score::defaultTempo;
}

/// A mono sample count for sizing thumbnails, held to what a buffer can hold.
int thumbnailSamples(double samples)
{
    if (!(samples > 0.0))
        return 0;
    return static_cast<int>(std::min(samples, static_cast<double>(StereoBuffer::capacity)));
}

void swapThumbnails(MinMaxThumbnail& a, MinMaxThumbnail& b)
{
    std::swap(a.levels, b.levels);
    const int samples = a.samples.load();
    a.samples.store(b.samples.load());
    b.samples.store(samples);
}

void swapThumbnails(RmsThumbnail& a, RmsThumbnail& b)
{
    std::swap(a.levels, b.levels);
    const int samples = a.samples.load();
    a.samples.store(b.samples.load());
    b.samples.store(samples);
}

/// Stores decoded blocks in a fresh buffer and thumbnails; the clip takes
/// them only once the whole file has been decoded.
class ImportSink final : public AudioBlockSink
{
public:
    ImportSink(StereoPool& pool, const std::string& path, const Score::ProgressShare& progress)
        : buffer(pool.newBuffer()), path_(path), progress_(progress), thumbnails_(&minMax, &rms)
    {
        if (buffer == nullptr)
            throw ClipReadException("Unable to read audio file: " + path + ": no memory for its audio");
    }

    void format(const AudioFileFormat& format) override
    {
        if (format.frames > StereoBuffer::capacity)
            throw tooLong_();
        sampleRate = format.sampleRate;
        expected_ = format.frames;
        const int s = thumbnailSamples(static_cast<double>(format.frames));
        minMax.init(s, true);
        rms.init(s, false);
    }

    void block(const float* left, const float* right, int frames) override
    {
        if (stored_ + frames > StereoBuffer::capacity)
            throw tooLong_();
        if (buffer->append(left, right, frames) != frames)
            throw ClipReadException("Unable to read audio file: " + path_ + ": no memory for its audio");
        thumbnails_.addBlock(left, right, frames);
        stored_ += frames;
        if (expected_ > 0)
            progress_.report(static_cast<double>(stored_) / static_cast<double>(expected_));
    }

    std::shared_ptr<StereoBuffer> buffer;
    double sampleRate = 0;
    MinMaxThumbnail minMax;
    RmsThumbnail rms;

private:
    ClipReadException tooLong_() const
    {
        return ClipReadException("Unable to read audio file: " + path_ + ": the file is longer than a clip can hold");
    }

    const std::string& path_;
    Score::ProgressShare progress_;
    ThumbnailProcessor thumbnails_;
    std::int64_t expected_ = 0;
    std::int64_t stored_ = 0;
};

} // namespace

std::string clip_name_for_file(const std::string& path)
{
    auto name = boost::filesystem::path(path).stem().string();
    boost::algorithm::replace_all(name, "_", " ");
    return name;
}

Clip::Clip(const Score::ClipRegistry& registry, std::int32_t take)
    : Score::Clip(registry, take), tempo(songTempo(registry)), sample_rate(Transport::defSampleRate.load()),
      padSamples(recordedPad), buffer(registry.pool().newBuffer())
{
}

Clip::Clip(const Score::ClipRegistry& registry, std::int32_t take, double beats) : Clip(registry, take)
{
    const int s = thumbnailSamples(beats * 60.0 / tempo * sample_rate + 2.0 * padSamples);
    minMaxThumbnail.init(s, true);
    rmsThumbnail.init(s, false);
}

Clip::Clip(const juce::XmlElement* element)
    : Score::Clip(element), tempo(Score::sanitize_tempo(Utility::read_double(*element, names::tempo, Score::defaultTempo))),
      sample_rate(Utility::read_double(*element, names::sample_rate, 0.0)),
      padSamples(std::max(0, Utility::read_int(*element, names::padSamples, 0)))
{
    // The ".wav" gives the rate when it is read; until then a rate that cannot
    // be one stands for the engine's.
    if (!(sample_rate > 0.0))
        sample_rate = Transport::defSampleRate.load();
}

Clip::~Clip() = default;

std::unique_ptr<juce::XmlElement> Clip::write() const
{
    if (auto asRead = element_as_read_())
        return asRead;
    auto element = Score::Clip::write();
    Utility::write_double(*element, names::tempo, tempo);
    element->setAttribute(names::padSamples, padSamples);
    element->setAttribute(names::beginSamples, padSamples);
    element->setAttribute(names::endSamples, padSamples);
    Utility::write_double(*element, names::sample_rate, sample_rate);
    return element;
}

int Clip::frames() const noexcept
{
    return buffer != nullptr ? buffer->frames.load() : 0;
}

double Clip::length() const
{
    const int n = frames();
    if (n == 0 || !(sample_rate > 0.0))
        return 0.0;
    return n * (tempo * (1.0 / 60.0) / sample_rate);
}

std::unique_ptr<Score::Clip> Clip::clone(const Score::ClipRegistry& registry) const
{
    auto copy = std::make_unique<Clip>(registry, take);
    copy->tempo = tempo;
    copy->sample_rate = sample_rate;
    copy->padSamples = padSamples;
    copy->buffer = buffer != nullptr ? registry.pool().copyBuffer(buffer) : nullptr;
    copy->minMaxThumbnail = minMaxThumbnail;
    copy->rmsThumbnail = rmsThumbnail;
    return copy;
}

boost::filesystem::path Clip::mediaPath_(const boost::filesystem::path& songFolder, const char* suffix) const
{
    return songFolder / "audio" / (qv::guid::toString(id()) + suffix);
}

void Clip::write_media(boost::filesystem::path songFolder) const
{
    if (!media_problem().empty())
    {
        carry_unreadable_media_(songFolder, "audio", { ".wav", ".minmax.thumb", ".rms.thumb" });
        return;
    }
    const auto wav = mediaPath_(songFolder, ".wav");
    boost::system::error_code error;
    // The file the audio was read from holds it already, in whatever layout
    // it came: it is never rewritten (and so never shortened or converted).
    const bool readFromIt = !media_folder().empty() && songFolder == media_folder()
                            && boost::filesystem::is_regular_file(wav, error);
    const auto readFrom = media_folder().empty() ? boost::filesystem::path() : mediaPath_(media_folder(), ".wav");
    if (!readFromIt && !readFrom.empty() && !boost::filesystem::exists(wav, error)
        && boost::filesystem::is_regular_file(readFrom, error))
        Utility::copy_file_atomically(readFrom, wav); // another package (Save As) gets the file as it is
    else if (!readFromIt)
    {
        const int n = frames();
        const std::int64_t layout[] { n, std::llround(sample_rate) };
        const auto key = Utility::written_files::content_key(layout, sizeof layout);
        if (!Utility::written_files::unchanged(wav, key))
        {
            const auto existing = wav_layout(wav);
            // The audio of a clip does not change once written, but a file cut
            // short (a full disk) or written while the take was still recording is redone.
            const bool current = existing && existing->isClipLayout() && existing->frames == n
                                 && std::llround(existing->sampleRate) == std::llround(sample_rate);
            if (!current)
                write_clip_wav(wav, buffer.get(), sample_rate, 0, n);
            Utility::written_files::remember(wav, key);
        }
    }
    // The waveforms change only while a take records; a save leaves written
    // ones alone, and does not even serialise a waveform it wrote unchanged.
    const auto writeThumbnail = [&](const char* suffix, const auto& thumbnail, Utility::MediaStamp& stamp) {
        const auto file = mediaPath_(songFolder, suffix);
        auto version = thumbnail.version();
        if (stamp.current(file, version))
            return;
        const auto bytes = thumbnail_bytes(thumbnail);
        const auto written = Utility::write_file_if_changed(file, [&](juce::OutputStream& out) {
            if (!bytes.empty() && !out.write(bytes.data(), bytes.size()))
                throw std::runtime_error("Unable to write the waveform of a clip: the disk may be full");
        });
        stamp.record(file, std::move(version), written.key);
    };
    writeThumbnail(".minmax.thumb", minMaxThumbnail, minMaxWritten_);
    writeThumbnail(".rms.thumb", rmsThumbnail, rmsWritten_);
}

void Clip::exportFile(const std::string& path) const
{
    const std::int64_t n = std::max<std::int64_t>(0, std::int64_t(frames()) - 2 * std::int64_t(padSamples));
    write_clip_wav(path, buffer.get(), sample_rate, padSamples, n);
}

void Clip::importFile(const std::string& path, std::atomic<double>* progress)
{
    importFile(path, Score::ProgressShare { progress });
}

void Clip::importFile(const std::string& path, const Score::ProgressShare& progress)
{
    take = 0;
    padSamples = 0;
    setName(clip_name_for_file(path));
    const auto* registry = dynamic_cast<const Score::ClipRegistry*>(parent());
    if (registry == nullptr)
        throw ClipReadException("Unable to read audio file: " + path + ": the clip belongs to no registry");
    ImportSink sink(registry->pool(), path, progress);
    decode_audio_file(path, sink);
    sample_rate = sink.sampleRate;
    buffer = std::move(sink.buffer);
    swapThumbnails(minMaxThumbnail, sink.minMax);
    swapThumbnails(rmsThumbnail, sink.rms);
    media_read_({}); // the audio is the imported file's now, to be written as new
}

void Clip::load_media_(const boost::filesystem::path& songFolder, bool songIsNew, StereoPool& pool)
{
    buffer = nullptr;
    minMaxThumbnail.clear();
    rmsThumbnail.clear();
    const auto wav = mediaPath_(songFolder, ".wav");
    std::string problem;
    auto audio = read_clip_wav(wav, pool, &problem);
    media_read_(songFolder, problem, audio ? audio->cutShort : std::string());
    if (!audio)
    {
        std::cerr << "The audio of clip " << qv::guid::toString(id()) << " cannot be read: " << wav.string() << ": "
                  << problem << std::endl;
        return;
    }
    sample_rate = audio->sampleRate;
    buffer = std::move(audio->buffer);

    const int s = thumbnailSamples(length() * 60.0 / tempo * Transport::defSampleRate.load());
    minMaxThumbnail.init(s, true);
    rmsThumbnail.init(s, false);
    const auto minMaxFile = read_thumbnail_file(mediaPath_(songFolder, ".minmax.thumb"));
    const auto rmsFile = read_thumbnail_file(mediaPath_(songFolder, ".rms.thumb"));
    if (minMaxFile && rmsFile && read_thumbnail(minMaxThumbnail, *minMaxFile) && read_thumbnail(rmsThumbnail, *rmsFile))
        return;

    minMaxThumbnail.clear();
    rmsThumbnail.clear();
    minMaxThumbnail.init(s, true);
    rmsThumbnail.init(s, false);
    build_thumbnails(*buffer, minMaxThumbnail, rmsThumbnail);
    if (songIsNew)
        return;
    // The files only spare the next opening this rebuild, so they are written on a
    // worker: two synced files per clip would hold the song's first frame back
    // (a third of a second for 32 clips). The worker owns what it writes.
    (void)ns::async_queue(ns::global_queue(),
                          [files = std::vector<std::pair<boost::filesystem::path, std::vector<std::uint8_t>>> {
                               { mediaPath_(songFolder, ".minmax.thumb"), thumbnail_bytes(minMaxThumbnail) },
                               { mediaPath_(songFolder, ".rms.thumb"), thumbnail_bytes(rmsThumbnail) } }] {
                              try
                              {
                                  for (const auto& [path, bytes] : files)
                                      Utility::write_file_atomically(path, bytes);
                              }
                              catch (const std::exception& e)
                              {
                                  // The song is open all the same; the next save writes the files.
                                  std::cout << e.what() << std::endl;
                              }
                          });
}

} // namespace Audio
