#pragma once
// The harness of the engine tests: an engine root without a device, its
// patch bay, and a driver that calls the device callback directly with
// synthetic buffers, block by block, as the device's thread would; and a
// song on that engine.
#include "application/document.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/transport.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <memory>
#include <vector>

namespace vyr::test {

/// A device that exists only to start the device callback with its settings.
class offline_device final : public juce::AudioIODevice
{
public:
    offline_device(double rate, int block, int inputs, int outputs);

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override { return { rate_ }; }
    juce::Array<int> getAvailableBufferSizes() override { return { block_ }; }
    int getDefaultBufferSize() override { return block_; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return true; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return block_; }
    double getCurrentSampleRate() override { return rate_; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate_;
    int block_;
    int inputs_;
    int outputs_;
};

/// The engine root without a device, with its patch bay, started for an
/// offline device whose blocks the test runs.
class offline_engine_root
{
public:
    explicit offline_engine_root(double rate = 44100.0, int block = 512, int inputs = 2, int outputs = 2);
    ~offline_engine_root();

    /// Runs one block of `samples` through the device callback: the inputs
    /// come from `input` (silence where it has no channel), the outputs land
    /// in `output`, which the call returns.
    const juce::AudioBuffer<float>& block(int samples);
    /// Runs `count` blocks of the device's block size.
    void blocks(int count);
    /// A stereo hardware input of the patch bay on the device's first two
    /// input channels, as a device change would make it (made once).
    Audio::Terminal& hardwareInput();

    offline_device device;
    Audio::Context context;
    Audio::Patchbay patchbay;
    /// The engine's pool of clip audio.
    Audio::StereoPool& pool = context.stereoPool;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> output;

private:
    std::vector<const float*> inputPointers_;
    std::vector<float*> outputPointers_;
};

/// A song on an offline engine, its view attached (so its tracks are
/// audible) and the engine's rate the device's.
class offline_song : public offline_engine_root
{
public:
    explicit offline_song(double rate = 44100.0, int block = 512, int inputs = 2, int outputs = 2);
    ~offline_song();

    Audio::Transport& transport() { return *song->transport; }
    /// Posts a command, as the transport panel does.
    void post(Audio::TransportCommand kind);

    std::unique_ptr<Application::Document> song;
};

} // namespace vyr::test
