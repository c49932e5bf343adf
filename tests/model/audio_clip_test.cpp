#include "model/audio_clip.h"
#include "model/clip_wav.h"
#include "model/guid.h"
#include "model/thumbnail_file.h"
#include "model/thumbnail_processor.h"
#include "model/stereo_pool.h"
#include "tests/model/media_tools.h"
#include "tests/model/score_fixture.h"
#include "tests/support/environment.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <bit>
#include <functional>

#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace {

using vyr::test::quoted;
using vyr::test::run_tool;

class AudioClipTest : public testing::Test
{
protected:
    void SetUp() override { Audio::Transport::defSampleRate = 44100.0; }
    void TearDown() override { Audio::Transport::defSampleRate = 44100.0; }

    std::shared_ptr<Audio::Clip> newClip(int take = 0) { return std::make_shared<Audio::Clip>(s.song.clipRegistry, take); }

    /// A file made by sox from a known signal; `options` give sox's output format.
    fs::path soxFile(const std::string& name, int frames, int channels, int rate, const std::string& options)
    {
        const auto raw = folder / (name + ".raw");
        vyr::test::write_raw_floats(raw, vyr::test::test_signal(frames, channels));
        const auto file = folder / name;
        const auto made = run_tool("sox -t raw -r " + std::to_string(rate) + " -e floating-point -b 32 -c " + std::to_string(channels)
                                   + " " + quoted(raw) + " " + options + " " + quoted(file));
        EXPECT_EQ(made.status, 0) << made.output;
        return file;
    }

    vyr::test::ScoreSong s;
    fs::path folder = vyr::test::fresh_folder("audio-clip");
};

struct Medium
{
    const char* name;
    const char* soxOptions;
    int channels;
    int rate;
    float tolerance; // of the format's quantisation (sox works in 32-bit integers inside)
};

class AudioImport : public AudioClipTest, public testing::WithParamInterface<Medium> {};

TEST_P(AudioImport, FilesMadeBySoxImportWithTheirFramesRateAndSamples)
{
    const auto& m = GetParam();
    constexpr int frames = 4000;
    const auto file = soxFile(m.name, frames, m.channels, m.rate, m.soxOptions);
    auto clip = newClip(4);
    std::atomic<double> progress { 0 };
    clip->importFile(file.string(), &progress);

    EXPECT_EQ(clip->take, 0);
    EXPECT_EQ(clip->padSamples, 0);
    EXPECT_EQ(clip->sample_rate, m.rate);
    ASSERT_NE(clip->buffer, nullptr);
    ASSERT_EQ(clip->frames(), frames);
    EXPECT_EQ(progress.load(), 1.0);
    const auto signal = vyr::test::test_signal(frames, m.channels);
    for (int f = 0; f < frames; f += 37)
    {
        const float left = signal[static_cast<std::size_t>(f * m.channels)];
        const float right = m.channels == 1 ? left : signal[static_cast<std::size_t>(f * m.channels + 1)];
        ASSERT_NEAR(clip->buffer->sample(0, f), left, m.tolerance) << m.name << " frame " << f;
        ASSERT_NEAR(clip->buffer->sample(1, f), right, m.tolerance) << m.name << " frame " << f;
    }
    // Every complete group of 8 frames is in the thumbnail.
    EXPECT_EQ(clip->minMaxThumbnail.samples.load(), frames / 8 * 8);
    ASSERT_FALSE(clip->minMaxThumbnail.levels.empty()) << "no thumbnail";
    EXPECT_EQ(clip->minMaxThumbnail.levels[0].size(), std::size_t(frames / 8));
}

INSTANTIATE_TEST_SUITE_P(
    Sox, AudioImport,
    testing::Values(Medium { "mono16_48k.wav", "-b 16 -e signed-integer", 1, 48000, 1.0f / 16384 },
                    Medium { "stereo24_96k.wav", "-b 24 -e signed-integer", 2, 96000, 1.0f / 4000000 },
                    Medium { "stereo_float_44k.wav", "-b 32 -e floating-point", 2, 44100, 1e-7f },
                    Medium { "stereo16_44k.flac", "-b 16", 2, 44100, 1.0f / 16384 },
                    Medium { "mono24_48k.aiff", "-b 24", 1, 48000, 1.0f / 4000000 }),
    [](const auto& info) {
        std::string name = info.param.name;
        for (auto& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(AudioClipTest, AnMp3MadeByLameImportsAtItsRate)
{
    const auto wav = soxFile("tone.wav", 44100, 2, 44100, "-b 16 -e signed-integer");
    const auto mp3 = folder / "tone.mp3";
    const auto made = run_tool("lame --quiet -b 128 " + quoted(wav) + " " + quoted(mp3));
    ASSERT_EQ(made.status, 0) << made.output;
    auto clip = newClip();
    clip->importFile(mp3.string(), nullptr);
    EXPECT_EQ(clip->sample_rate, 44100);
    EXPECT_NEAR(clip->frames(), 44100, 1152 * 2) << "within a frame or two of the encoder's delay";
    float peak = 0;
    for (int f = 0; f < clip->frames(); ++f)
        peak = std::max(peak, std::abs(clip->buffer->sample(0, f)));
    EXPECT_NEAR(peak, 0.8f, 0.1f);
}

TEST_F(AudioClipTest, MoreThanTwoChannelsAreMixedDownNotDropped)
{
    // Six channels in the usual order FL FR FC LFE RL RR, only the front left sounding.
    constexpr int frames = 1000;
    std::vector<float> samples(frames * 6, 0.0f);
    for (int f = 0; f < frames; ++f)
        samples[static_cast<std::size_t>(f * 6)] = 0.5f;
    const auto raw = folder / "six.raw";
    vyr::test::write_raw_floats(raw, samples);
    const auto file = folder / "six.wav";
    ASSERT_EQ(run_tool("sox -t raw -r 48000 -e floating-point -b 32 -c 6 " + quoted(raw) + " " + quoted(file)).status, 0);
    auto clip = newClip();
    clip->importFile(file.string(), nullptr);
    ASSERT_EQ(clip->frames(), frames);
    // Left: FL at 1, FC and RL at -3 dB, normalised by their sum.
    EXPECT_NEAR(clip->buffer->sample(0, 500), 0.5f / (1.0f + 2 * 0.70710678f), 1e-5f);
    EXPECT_NEAR(clip->buffer->sample(1, 500), 0.0f, 1e-6f);
}

TEST_F(AudioClipTest, ImportNamesTheClipAfterTheFile)
{
    struct Case { const char* file; const char* name; };
    for (const auto& c : { Case { "my_loop_01.wav", "my loop 01" }, Case { "Drums.wav", "Drums" },
                           Case { "take.final.aiff", "take.final" }, Case { "__x_.wav", "  x " } })
        EXPECT_EQ(Audio::clip_name_for_file(std::string("/some/folder/") + c.file), c.name);
    const auto file = soxFile("my_loop_01.wav", 100, 1, 44100, "-b 16 -e signed-integer");
    auto clip = newClip();
    clip->importFile(file.string(), nullptr);
    EXPECT_EQ(clip->name(), "my loop 01");
}

TEST_F(AudioClipTest, LengthInBeatsFollowsFramesTempoAndRate)
{
    struct Case { int frames; double tempo; double rate; double beats; };
    for (const auto& c : { Case { 88200, 120, 44100, 4 }, Case { 96000, 90, 48000, 3 }, Case { 0, 120, 44100, 0 },
                           Case { 44100, 60, 44100, 1 } })
    {
        auto clip = newClip();
        clip->tempo = c.tempo;
        clip->sample_rate = c.rate;
        juce::AudioBuffer<float> block(2, std::max(c.frames, 1));
        block.clear();
        clip->buffer->copyFrom(0, block, c.frames);
        EXPECT_DOUBLE_EQ(clip->length(), c.beats) << c.frames;
    }
    auto silent = newClip();
    silent->buffer = nullptr;
    EXPECT_EQ(silent->length(), 0.0);
}

TEST_F(AudioClipTest, NewClipTakesTheSongsTempoAndTheEnginesRate)
{
    ASSERT_TRUE(s.song.transport->postCommand(Audio::TransportCommand::SetTempo, 96.0));
    s.song.transport->processCommands();
    Audio::Transport::defSampleRate = 48000.0;
    auto clip = newClip(3);
    EXPECT_EQ(clip->name(), "Clip 3");
    EXPECT_EQ(clip->tempo, 96.0);
    EXPECT_EQ(clip->sample_rate, 48000.0);
    EXPECT_EQ(clip->padSamples, 128);
    EXPECT_TRUE(clip->minMaxThumbnail.levels.empty());

    const auto element = clip->write();
    EXPECT_EQ(element->getTagName(), "clip");
    EXPECT_EQ(element->getStringAttribute("clipType"), "0");
    EXPECT_EQ(element->getStringAttribute("take"), "3");
    EXPECT_EQ(element->getStringAttribute("offset"), "0");
    EXPECT_EQ(element->getStringAttribute("tempo"), "96");
    EXPECT_EQ(element->getStringAttribute("sample_rate"), "48000");
    for (const char* pad : { "padSamples", "beginSamples", "endSamples" })
        EXPECT_EQ(element->getStringAttribute(pad), "128") << pad;

    Audio::Clip recorded(s.song.clipRegistry, 1, 4.0); // 4 beats at 96 bpm and 48 kHz
    ASSERT_EQ(recorded.minMaxThumbnail.levels.size(), 7u);
    ASSERT_EQ(recorded.rmsThumbnail.levels.size(), 1u);
}

/// A clip of the song holding `frames` frames of the known stereo signal.
std::shared_ptr<Audio::Clip> filledClip(vyr::test::ScoreSong& s, int frames, int pad = 0)
{
    auto clip = std::make_shared<Audio::Clip>(s.song.clipRegistry, 1);
    clip->padSamples = pad;
    const auto signal = vyr::test::test_signal(frames, 2);
    juce::AudioBuffer<float> block(2, frames);
    for (int f = 0; f < frames; ++f)
        block.setSample(0, f, signal[std::size_t(2 * f)]), block.setSample(1, f, signal[std::size_t(2 * f + 1)]);
    clip->buffer->copyFrom(0, block, frames);
    clip->minMaxThumbnail.init(frames, true);
    clip->rmsThumbnail.init(frames, false);
    Audio::ThumbnailProcessor(&clip->minMaxThumbnail, &clip->rmsThumbnail).addBlock(block, frames);
    return clip;
}

TEST_F(AudioClipTest, MediaAreWrittenOnceAndReadBySox)
{
    const auto clip = filledClip(s, 100000);
    clip->sample_rate = 48000;
    const auto song = vyr::test::fresh_folder("song");
    fs::create_directories(song / "audio");
    clip->write_media(song);
    const auto id = qv::guid::toString(clip->id());
    const auto wav = song / "audio" / (id + ".wav");
    const auto info = run_tool("soxi " + quoted(wav));
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Channels       : 2"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("Sample Rate    : 48000"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("100000 samples"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("32-bit Floating Point PCM"), std::string::npos) << info.output;
    EXPECT_TRUE(fs::exists(song / "audio" / (id + ".minmax.thumb")));
    EXPECT_TRUE(fs::exists(song / "audio" / (id + ".rms.thumb")));

    // Written again: the ".wav" stays as it is, the thumbnails are rewritten.
    const auto wavTime = fs::last_write_time(wav);
    fs::remove(song / "audio" / (id + ".rms.thumb"));
    fs::last_write_time(wav, wavTime - 100);
    clip->write_media(song);
    EXPECT_EQ(fs::last_write_time(wav), wavTime - 100);
    EXPECT_TRUE(fs::exists(song / "audio" / (id + ".rms.thumb")));

    // A ".wav" that does not hold the clip's frames (cut short by a full disk) is redone.
    fs::resize_file(wav, 1000);
    clip->write_media(song);
    EXPECT_NE(run_tool("soxi " + quoted(wav)).output.find("100000 samples"), std::string::npos);
    // No temporary file is left behind.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(song / "audio"))
        files += entry.path().filename().string()[0] == '.' ? 100 : 1;
    EXPECT_EQ(files, 3);
}

TEST_F(AudioClipTest, EveryWriteLeavesTheWaveformFilesHoldingTheWaveformsAsTheyAreNow)
{
    constexpr int frames = 4000;
    const auto clip = filledClip(s, frames);
    clip->sample_rate = 48000;
    const auto song = vyr::test::fresh_folder("song");
    fs::create_directories(song / "audio");
    const auto id = qv::guid::toString(clip->id());
    const auto minMaxFile = song / "audio" / (id + ".minmax.thumb");
    const auto rmsFile = song / "audio" / (id + ".rms.thumb");
    const auto inode = [](const fs::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : ino_t {};
    };
    const auto feed = [&](float gain, int count) {
        juce::AudioBuffer<float> block(2, count);
        for (int f = 0; f < count; ++f)
            block.setSample(0, f, gain * float(f % 50) / 50.0f), block.setSample(1, f, -gain * 0.5f);
        Audio::ThumbnailProcessor(&clip->minMaxThumbnail, &clip->rmsThumbnail).addBlock(block, count);
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool rewritten;
    };
    const Step steps[] {
        { "first write", [] {}, true },
        { "unchanged", [] {}, false },
        { "recording went on", [&] { feed(1.0f, 800); }, true },
        { "rebuilt from other audio to the same sizes",
          [&] {
              const auto sizes = clip->minMaxThumbnail.levels[0].size();
              clip->minMaxThumbnail.clear(), clip->rmsThumbnail.clear();
              clip->minMaxThumbnail.init(frames + 800, true), clip->rmsThumbnail.init(frames + 800, false);
              feed(0.5f, frames + 800);
              ASSERT_EQ(clip->minMaxThumbnail.levels[0].size(), sizes);
          },
          true },
        { "replaced behind the program's back",
          [&] {
              // As an editor saves: a new file (so a new inode) of the same size renamed over it.
              const auto other = song / "other";
              vyr::test::write_bytes(other, std::vector<unsigned char>(fs::file_size(rmsFile), 7));
              fs::rename(other, rmsFile);
          },
          true },
    };
    for (const auto& step : steps)
    {
        step.change();
        const auto before = std::make_pair(inode(minMaxFile), inode(rmsFile)); // a rewrite renames a new file over it
        clip->write_media(song);
        EXPECT_EQ(vyr::test::read_bytes(minMaxFile), Audio::thumbnail_bytes(clip->minMaxThumbnail)) << step.what;
        EXPECT_EQ(vyr::test::read_bytes(rmsFile), Audio::thumbnail_bytes(clip->rmsThumbnail)) << step.what;
        EXPECT_EQ(std::make_pair(inode(minMaxFile), inode(rmsFile)) != before, step.rewritten) << step.what;
    }
}

TEST_F(AudioClipTest, WritingIntoAMissingFolderIsReported)
{
    const auto clip = filledClip(s, 100);
    EXPECT_THROW(clip->write_media(folder / "no such song"), std::runtime_error);
    EXPECT_THROW(clip->exportFile((folder / "missing" / "x.wav").string()), std::runtime_error);
}

TEST_F(AudioClipTest, ExportLeavesThePadsOut)
{
    const auto clip = filledClip(s, 100000, 128);
    const auto file = folder / "export.wav";
    vyr::test::write_bytes(file, { 'o', 'l', 'd' });
    clip->exportFile(file.string());
    const auto audio = Audio::read_clip_wav(file, s.engine.pool);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->buffer->frames.load(), 99744);
    EXPECT_EQ(audio->buffer->sample(0, 0), clip->buffer->sample(0, 128));
    EXPECT_EQ(audio->buffer->sample(1, 99743), clip->buffer->sample(1, 99871));
}

TEST_F(AudioClipTest, CloneIsAnIndependentCopy)
{
    auto clip = filledClip(s, 70000);
    clip->sample_rate = 48000;
    clip->tempo = 100;
    clip->take = 2;
    clip->offset = 1.5;
    const auto copy = std::unique_ptr<Audio::Clip>(static_cast<Audio::Clip*>(clip->clone(s.song.clipRegistry).release()));
    EXPECT_NE(copy->id(), clip->id());
    EXPECT_EQ(copy->take, 2);
    EXPECT_EQ(copy->offset.load(), 0.0);
    EXPECT_EQ(copy->sample_rate, 48000);
    EXPECT_EQ(copy->tempo, 100);
    EXPECT_EQ(copy->frames(), 70000);
    EXPECT_NE(copy->buffer, clip->buffer);
    EXPECT_EQ(copy->buffer->sample(1, 69999), clip->buffer->sample(1, 69999));
    EXPECT_EQ(copy->minMaxThumbnail.samples.load(), clip->minMaxThumbnail.samples.load());
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(copy->minMaxThumbnail.levels[k].to_vector(), clip->minMaxThumbnail.levels[k].to_vector());
}

TEST_F(AudioClipTest, BadFilesAreReportedAndLeaveTheClipAsItWas)
{
    const auto good = soxFile("good.wav", 4000, 2, 44100, "-b 16 -e signed-integer");
    const auto bytes = vyr::test::read_bytes(good);
    struct Case { const char* what; std::vector<unsigned char> content; };
    const std::vector<Case> cases {
        { "empty file", {} },
        { "garbage", std::vector<unsigned char>(5000, 0x5a) },
        { "header only", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 20) },
        { "RIFF with a broken format chunk", { 'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 0xff, 0xff, 0xff, 0x7f } },
        { "MPEG-looking bytes without a second frame", { 0xff, 0xfb, 0x90, 0x64, 1, 2, 3, 4, 5, 6 } },
        { "free-format MPEG", { 0xff, 0xfb, 0x00, 0x64, 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    auto clip = filledClip(s, 500);
    const auto before = clip->buffer;
    for (const auto& c : cases)
    {
        const auto file = folder / "bad.wav";
        vyr::test::write_bytes(file, c.content);
        try
        {
            clip->importFile(file.string(), nullptr);
            ADD_FAILURE() << c.what << " imported";
        }
        catch (const Audio::ClipReadException& e)
        {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to read audio file: " + file.string(), 0), 0u) << e.what();
        }
        EXPECT_EQ(clip->buffer, before) << c.what;
        EXPECT_EQ(clip->frames(), 500) << c.what;
        EXPECT_EQ(clip->name(), "bad") << c.what;
    }
    EXPECT_THROW(clip->importFile((folder / "missing.wav").string(), nullptr), Audio::ClipReadException);
    EXPECT_THROW(clip->importFile(folder.string(), nullptr), Audio::ClipReadException);
}

TEST_F(AudioClipTest, ATruncatedWavImportsWhatItHolds)
{
    const auto good = soxFile("long.wav", 4000, 2, 44100, "-b 16 -e signed-integer");
    auto bytes = vyr::test::read_bytes(good);
    bytes.resize(bytes.size() / 2);
    const auto file = folder / "cut.wav";
    vyr::test::write_bytes(file, bytes);
    auto clip = newClip();
    clip->importFile(file.string(), nullptr);
    EXPECT_GT(clip->frames(), 1900);
    EXPECT_LT(clip->frames(), 2000);
}

TEST_F(AudioClipTest, ClipWavWithItsSamplesAtAnyOffsetReadsTheSamples)
{
    // A float WAV with a 2-byte chunk before "data": the samples start at an
    // offset that is no multiple of 4 (mapped reads there were misaligned).
    std::vector<unsigned char> wav;
    const auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(static_cast<unsigned char>(v >> (8 * i))); };
    const auto put16 = [&](std::uint16_t v) { wav.push_back(static_cast<unsigned char>(v)), wav.push_back(static_cast<unsigned char>(v >> 8)); };
    const auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    const std::vector<float> samples { 0.25f, -0.5f, 0.75f, -1.0f, 0.125f, 0.0f };
    tag("RIFF"), put32(0), tag("WAVE");
    tag("fmt "), put32(16), put16(3), put16(2), put32(44100), put32(44100 * 8), put16(8), put16(32);
    tag("junk"), put32(2), put16(0);
    tag("data"), put32(static_cast<std::uint32_t>(samples.size() * 4));
    for (float f : samples)
        put32(std::bit_cast<std::uint32_t>(f));
    const auto riffSize = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[std::size_t(4 + i)] = static_cast<unsigned char>(riffSize >> (8 * i));
    const auto file = folder / "odd.wav";
    vyr::test::write_bytes(file, wav);
    const auto audio = Audio::read_clip_wav(file, s.engine.pool);
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->buffer->frames.load(), 3);
    EXPECT_EQ(audio->buffer->sample(0, 1), 0.75f);
    EXPECT_EQ(audio->buffer->sample(1, 2), 0.0f);
    EXPECT_EQ(audio->buffer->sample(1, 0), -0.5f);
}

} // namespace
