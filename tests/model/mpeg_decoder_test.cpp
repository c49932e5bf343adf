#include "model/mpeg_decoder.h"
#include "tests/model/media_tools.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

namespace {

using vyr::test::quoted;

struct Collected final : Audio::AudioBlockSink
{
    void format(const Audio::AudioFileFormat& f) override { fileFormat = f; }
    void block(const float* left, const float*, int frames) override
    {
        for (int i = 0; i < frames; ++i)
            peak = std::max(peak, std::abs(left[i]));
        total += frames;
    }
    Audio::AudioFileFormat fileFormat;
    long total = 0;
    float peak = 0;
};

TEST(MpegDecoder, FrameHeaderFields)
{
    struct Case { std::vector<std::uint8_t> bytes; int layer, kbps, rate, channels, frameBytes; };
    for (const auto& c : {
             Case { { 0xff, 0xfb, 0x90, 0x64 }, 3, 128, 44100, 2, 417 },
             Case { { 0xff, 0xfb, 0x92, 0xc4 }, 3, 128, 44100, 1, 418 }, // padded, mono
             Case { { 0xff, 0xf3, 0x84, 0x44 }, 3, 64, 24000, 2, 192 },  // MPEG 2
             Case { { 0xff, 0xfd, 0x94, 0x44 }, 2, 160, 48000, 2, 480 }, // layer II
         })
    {
        const auto header = Audio::mpeg_frame_header(c.bytes, 0);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->layer, c.layer);
        EXPECT_EQ(header->bitrateKbps, c.kbps);
        EXPECT_EQ(header->sampleRate, c.rate);
        EXPECT_EQ(header->channels, c.channels);
        EXPECT_EQ(header->frameBytes, c.frameBytes);
    }
    for (const std::vector<std::uint8_t>& bad : { std::vector<std::uint8_t> { 0xff, 0xfb, 0xf0, 0x64 },   // bit rate 15
                                                  std::vector<std::uint8_t> { 0xff, 0xfb, 0x9c, 0x64 },   // rate 3
                                                  std::vector<std::uint8_t> { 0xff, 0xf9, 0x90, 0x64 },   // layer 0
                                                  std::vector<std::uint8_t> { 0xff, 0xeb, 0x90, 0x64 },   // version 1
                                                  std::vector<std::uint8_t> { 0xff, 0xfb, 0x90 } })       // short
        EXPECT_FALSE(Audio::mpeg_frame_header(bad, 0));
}

TEST(MpegDecoder, AnId3TagIsSkippedWhenTheDataHoldsIt)
{
    std::vector<std::uint8_t> data { 'I', 'D', '3', 4, 0, 0, 0, 0, 7, 0x68 }; // 7 × 128 + 104 = 1000
    data.resize(1010 + 4, 0);
    EXPECT_EQ(Audio::mpeg_audio_start(data), 1010u);
    data.resize(1009);
    EXPECT_EQ(Audio::mpeg_audio_start(data), 0u) << "a tag longer than the data is not skipped";
    EXPECT_EQ(Audio::mpeg_audio_start({ 'I', 'D', '3' }), 0u);
}

TEST(MpegDecoder, DecodesALameFileFrameByFrame)
{
    const auto folder = vyr::test::fresh_folder("mpeg");
    const auto mp3 = folder / "tone.mp3";
    // One second of a 440 Hz tone at half scale, mono, behind a 1000-byte ID3 tag.
    const auto made = vyr::test::run_tool("sox -n -r 44100 -c 1 -b 16 " + quoted(folder / "tone.wav") + " synth 1 sine 440 vol 0.5 && lame --quiet -m m -b 64 "
                                          + quoted(folder / "tone.wav") + " " + quoted(mp3));
    ASSERT_EQ(made.status, 0) << made.output;
    auto audio = vyr::test::read_bytes(mp3);
    std::vector<std::uint8_t> data { 'I', 'D', '3', 4, 0, 0, 0, 0, 7, 0x68 };
    data.resize(1010, 0);
    data.insert(data.end(), audio.begin(), audio.end());

    const auto first = Audio::find_first_mpeg_frame(data, Audio::mpeg_audio_start(data));
    ASSERT_TRUE(first);
    EXPECT_GE(first->first, 1010u);
    Collected sink;
    Audio::decode_mpeg(data, "tone.mp3", sink);
    EXPECT_EQ(sink.fileFormat.sampleRate, 44100);
    EXPECT_EQ(sink.fileFormat.channels, 1);
    EXPECT_EQ(sink.fileFormat.frames, static_cast<long>(data.size() * 8 / (64 * 1 * 1000)) * 44100);
    EXPECT_NEAR(sink.total, 44100, 2 * 1152);
    EXPECT_NEAR(sink.peak, 0.5f, 0.05f);
}

TEST(MpegDecoder, DataWithoutAUsableFrameIsRejected)
{
    struct Case { const char* what; std::vector<std::uint8_t> data; const char* reason; };
    std::vector<std::uint8_t> freeFormat { 0xff, 0xfb, 0x00, 0x64 };
    freeFormat.resize(500, 0);
    for (const auto& c : { Case { "nothing", {}, "no audio found" }, Case { "text", { 'h', 'e', 'l', 'l', 'o' }, "no audio found" },
                           Case { "free format", freeFormat, "free format" } })
    {
        Collected sink;
        try
        {
            Audio::decode_mpeg(c.data, "x.mp3", sink);
            ADD_FAILURE() << c.what;
        }
        catch (const Audio::ClipReadException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("Unable to read audio file: x.mp3", 0), 0u);
        }
    }
}

} // namespace
