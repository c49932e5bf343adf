// Real plug-ins from Debian, created through the engine's formats and run
// offline by calling their processBlock directly.
#include "audio/plugin_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <malloc.h>

namespace {

constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int blocks = 100; // about a second

struct Level
{
    float peak = 0.0f;
    double sumOfSquares = 0.0;
    long samples = 0;
    bool finite = true;

    double rms() const { return samples > 0 ? std::sqrt(sumOfSquares / static_cast<double>(samples)) : 0.0; }
};

std::unique_ptr<juce::AudioPluginInstance> create(juce::AudioPluginFormatManager& formats, const juce::String& formatName,
                                                  const juce::String& identifier)
{
    for (auto* format : formats.getFormats())
    {
        if (format->getName() != formatName)
            continue;
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile(found, identifier);
        if (found.isEmpty())
            return nullptr;
        juce::String error;
        return formats.createPluginInstance(*found[0], rate, block, error);
    }
    return nullptr;
}

/// Plays middle C at a moderate velocity into an instrument, or a 440 Hz sine at -12 dBFS into an effect.
Level run(juce::AudioPluginInstance& plugin, bool instrument)
{
    plugin.enableAllBuses();
    plugin.prepareToPlay(rate, block);
    const int channels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, block);
    Level level;
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (instrument && b == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(64)), 0);
        if (instrument && b == blocks / 2)
            midi.addEvent(juce::MidiMessage::noteOff(1, 60), 0);
        if (!instrument)
            for (int i = 0; i < block; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / rate)
                for (int c = 0; c < plugin.getTotalNumInputChannels(); ++c)
                    buffer.setSample(c, i, 0.25f * static_cast<float>(std::sin(phase)));

        plugin.processBlock(buffer, midi);

        for (int c = 0; c < plugin.getTotalNumOutputChannels(); ++c)
            for (int i = 0; i < block; ++i)
            {
                const float s = buffer.getSample(c, i);
                level.finite = level.finite && std::isfinite(s);
                level.peak = std::max(level.peak, std::abs(s));
                level.sumOfSquares += static_cast<double>(s) * s;
                ++level.samples;
            }
    }
    plugin.releaseResources();
    return level;
}

} // namespace

TEST(RealPlugins, InstrumentsPlayNotesAndEffectsProcessAudioOffline)
{
    struct Case
    {
        const char* format;
        const char* identifier;
        bool instrument;
    };
    const Case cases[] = {
        { "LV2", "http://drobilla.net/plugins/mda/Piano", true },
        { "VST", "/usr/lib/vst/Kars-vst.so", true },
        { "VST3", "/usr/lib/vst3/ZamComp.vst3", false },
        { "VST", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", false },
    };
    juce::AudioPluginFormatManager formats;
    Audio::add_plugin_formats(formats);
    for (const auto& c : cases)
    {
        auto plugin = create(formats, c.format, c.identifier);
        ASSERT_NE(plugin, nullptr) << c.identifier;
        if (c.instrument)
            EXPECT_TRUE(plugin->acceptsMidi()) << c.identifier;
        const auto level = run(*plugin, c.instrument);
        EXPECT_TRUE(level.finite) << c.identifier;
        EXPECT_GT(level.rms(), 1e-3) << c.identifier << ": silent";
        EXPECT_LT(level.peak, 1.0f) << c.identifier << ": clipping";
    }
}

// swh's combs and delays free in cleanup the buffer that only activate makes:
// an instance the host frees without activating it (the library's LV2
// prepareToPlay remakes the first instance; a plug-in tried for a slot is
// freed unused) frees whatever its memory held. Fresh memory is filled with
// a pattern, as MALLOC_PERTURB_ does, so such a free aborts at once.
TEST(RealPlugins, LV2PluginsFreedWithoutEverPlayingDoNotCrash)
{
    // The child runs the program again from its start: forking this one,
    // with its threads, could leave the child waiting on a lock.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* identifiers[] = {
        "http://plugin.org.uk/swh-plugins/comb_n", "http://plugin.org.uk/swh-plugins/allpass_n",
        "http://plugin.org.uk/swh-plugins/delay_n", "http://plugin.org.uk/swh-plugins/revdelay",
    };
    EXPECT_EXIT(
        {
            juce::AudioPluginFormatManager formats;
            Audio::add_plugin_formats(formats);
            mallopt(M_PERTURB, 0xa5);
            for (const char* identifier : identifiers)
                for (int round = 0; round < 4; ++round)
                {
                    // Freed unused, and freed after the remake of the first instance.
                    create(formats, "LV2", identifier).reset();
                    if (auto plugin = create(formats, "LV2", identifier))
                    {
                        plugin->prepareToPlay(rate, block);
                        plugin->releaseResources();
                    }
                }
            mallopt(M_PERTURB, 0);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
