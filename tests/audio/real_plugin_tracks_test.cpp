// Real plug-ins from Debian in the inserts of real tracks, through the device
// callback: an instrument plays the notes of a MIDI track, an effect
// processes an audio track's loop.
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/midi_track_processor.h"
#include "tests/support/audio_track_song.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 256;

struct Level
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    long samples = 0;
    bool finite = true;

    void add(const juce::AudioBuffer<float>& out, int n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float x = out.getSample(c, i);
                finite = finite && std::isfinite(x);
                peak = std::max(peak, std::abs(x));
                sumOfSquares += static_cast<double>(x) * x;
                ++samples;
            }
    }
    double rms() const { return samples > 0 ? std::sqrt(sumOfSquares / static_cast<double>(samples)) : 0.0; }
};

/// Puts the plug-in of `file` in the track's first insert slot, known to the engine as the scan would make it.
void insertPlugin(vyr::test::offline_song& s, Audio::Track& track, const juce::String& formatName, const juce::String& file)
{
    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : s.context.formatManager.getFormats())
        if (format->getName() == formatName)
            format->findAllTypesForFile(found, file);
    ASSERT_FALSE(found.isEmpty()) << file;
    s.context.knownPlugins.addType(*found[0]);
    auto insert = std::make_unique<Audio::Insert>(Application::Object::genRandomId(), track.channel(), *found[0],
                                                  found[0]->numInputChannels, found[0]->numOutputChannels, "", s.context);
    ASSERT_NE(insert->plugin, nullptr);
    track.channel()->emplace_insert(0, std::move(insert));
}

TEST(RealPluginTracks, AnInstrumentPlaysTheNotesOfItsTrack)
{
    vyr::test::offline_song s(rate, block);
    s.song->endBeats = 100000.0;
    auto& track = s.song->create_track(Audio::Track::instrument);
    s.song->mixer->connect(track.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});
    ASSERT_NO_FATAL_FAILURE(insertPlugin(s, track, "LV2", "http://drobilla.net/plugins/mda/Piano"));
    auto& processor = static_cast<Audio::MidiTrackProcessor&>(*track.processor());
    s.post(Audio::TransportCommand::Play);
    s.blocks(2);
    Level before;
    before.add(s.block(block), block);
    ASSERT_TRUE(processor.push(Midi::Message::inline_message(0x90, 60, 80)));
    Level level;
    for (int b = 0; b < 200; ++b)
    {
        if (b == 100)
            ASSERT_TRUE(processor.push(Midi::Message::inline_message(0x80, 60, 0)));
        level.add(s.block(block), block);
    }
    EXPECT_EQ(before.peak, 0.0f);
    EXPECT_TRUE(level.finite);
    EXPECT_GT(level.rms(), 1e-3) << "silent";
    EXPECT_LT(level.peak, 1.0f) << "clipping";
}

TEST(RealPluginTracks, AnEffectProcessesTheLoopOfAnAudioTrack)
{
    vyr::test::audio_track_song s(rate, block);
    ASSERT_NO_FATAL_FAILURE(insertPlugin(s, s.track, "VST", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so"));
    const int pad = Audio::Clip::recordedPad;
    auto loop = s.loop(0.0, 4.0, Score::Region::RecordLoop, false);
    loop->performance(s.take(rate, 120.0, pad, 2 * pad + 96000, [](int i) {
        return 0.25f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate));
    }));
    s.play(0, s.sample(3.5));
    Level level;
    float changed = 0.0f; // the most the effect moved a sample away from the dry loop
    for (auto i = s.sample(1.0); i < s.sample(3.0); ++i)
    {
        const float x = s.at(i);
        const auto frame = static_cast<int>(i - s.sample(0.0)) + pad;
        changed = std::max(changed, std::abs(x - 0.25f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * frame / rate))));
        level.finite = level.finite && std::isfinite(x);
        level.peak = std::max(level.peak, std::abs(x));
        level.sumOfSquares += static_cast<double>(x) * x;
        ++level.samples;
    }
    EXPECT_TRUE(level.finite);
    EXPECT_GT(level.rms(), 1e-3) << "silent";
    EXPECT_LT(level.peak, 1.0f) << "clipping";
    EXPECT_GT(changed, 0.01f) << "the loop did not go through the effect";
}

} // namespace
