#pragma once
// The root of the audio engine, one per application: the audio device, the
// list of scanned plug-ins with the plug-in formats, the built-in processors,
// the pool of recording buffers, the one processing graph every song plays in,
// and the watch that reacts when MIDI devices come or go. Built on the main
// thread before any song exists; its members are used in place.
#include "audio/custom_plugins.h"
#include "audio/sequencer.h"
#include "audio/transport_host.h"
#include "base/repeating_timer.h"
#include "model/stereo_pool.h"
#include "model/unheld_release.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace Audio {

class Context
{
public:
    static constexpr const char* noOutputDeviceMessage =
        "Could not find any audio output device. Please connect an audio device or select a different one as the system default device";
    /// Channels asked of the device; it opens as many as it has.
    static constexpr int channelsNeeded = 256;
    static constexpr std::chrono::milliseconds watchPeriod { 2000 };

    /// Where the device watch reaches the song side and the system; each may be
    /// replaced by the code that owns that side (main thread).
    struct WatchHooks
    {
        /// The numbers of MIDI input and output devices; the system's by default.
        std::function<std::pair<int, int>()> countMidiDevices;
        /// Ends every note on every MIDI track of the open song; called when the
        /// MIDI devices changed. Unset while the song side does not provide it.
        std::function<void()> silenceMidiTracks;
        /// Runs a device change inside the patch bay's transaction, which takes
        /// the hardware terminals out before and rebuilds them after. Unset, the
        /// change simply runs.
        std::function<void(const std::function<void()>&)> applyAudioChanges;
    };

    /// For an engine driven without a device (tests, benchmarks, offline
    /// rendering): opens no device and keeps a small pool.
    struct NoDevice
    {
        int poolChunks = 8;
        int poolBuffers = 64;
    };

    /// Opens the saved device (either XML may be null), else the system's
    /// default device, and reads the saved plug-in list. Throws
    /// std::runtime_error with noOutputDeviceMessage when no output device can
    /// be opened. Main thread.
    Context(const juce::XmlElement* deviceState, const juce::XmlElement* pluginList, juce::File crashedPluginsFile);
    /// An engine without a device; the device callback is driven by its caller. Main thread.
    explicit Context(NoDevice options);
    /// Stops the watch first, then takes the device callback off the device. Main thread.
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    /// One tick of the device watch: when the number of MIDI devices changed,
    /// silences the MIDI tracks and re-checks the current and the preferred
    /// audio device. Main thread, every watchPeriod.
    void check_stale_midi_inputs();

    /// The rate and block size new nodes are configured with: the open
    /// device's, else those the device callback was started with, else the
    /// engine's rate and 512.
    double deviceSampleRate() const;
    int deviceBlockSize() const;
    /// Main thread: returns once no block of the device callback is running,
    /// so that what a block may have read before is no longer in use.
    void waitForBlockBoundary();
    /// Runs `f` while no block runs.
    void withCallbackLock(const std::function<void()>& f);
    /// Asks every instrument and MIDI track of the current song to end all its
    /// notes (the device watch's sweep). Main thread.
    void silenceMidiTracks();

    /// Scanned plug-ins; a non-negative plug-in index addresses its entries.
    juce::KnownPluginList knownPlugins;
    /// LV2, VST and VST3, in that order.
    juce::AudioPluginFormatManager formatManager;
    /// The open device's sample rate is the engine's rate.
    juce::AudioDeviceManager deviceManager;
    /// Kept for the plug-in scan: lists the plug-in file being loaded until its load returns.
    juce::File crashedPluginsFile;
    /// Every clip's audio lives here.
    StereoPool stereoPool;
    /// Between the pool and the graph: once the graph's processors are gone,
    /// what they held of songs that went before goes too, before the pool
    /// its takes free their audio into.
    struct UnheldRelease
    {
        ~UnheldRelease() { Utility::release_unheld(); }
    } unheldRelease;
    CustomPlugins customPlugins;
    /// The one main processing graph; songs add their processors to it.
    juce::AudioProcessorGraph graph;
    /// The device callback that plays `graph`.
    Sequencer sequencer;
    WatchHooks watchHooks;
    /// Destroying the handle stops the watch.
    ns::scoped_repeating_timer watchTimer;

    /// What the songs' transports need of the engine.
    class Host final : public TransportHost
    {
    public:
        explicit Host(Context& context) : context_(context) {}
        double currentDeviceSampleRate() const override;
        StereoPool& stereoPool() override { return context_.stereoPool; }
        ProcessorNode addTransportProcessor(Transport& transport) override;
        void removeTransportProcessor(std::uint32_t nodeId) override;
        std::atomic<Transport*>& currentTransport() override { return context_.sequencer.transport; }
        void withCallbackLock(const std::function<void()>& f) override { context_.withCallbackLock(f); }

    private:
        Context& context_;
    };
    Host transportHost { *this };
    /// What keepAudioResident_ locked so far.
    int residentPoolSegments_ = 0;
    const void* residentAudioStack_ = nullptr;

private:
    /// Main thread: what the audio thread runs and reads stays in memory
    /// once touched: the code of its libraries (loaded by now), the clip
    /// audio pool and the device thread's stack, each once.
    void keepAudioResident_();
    /// Any thread: the rate the plug-in scan loads plug-ins at, the one the
    /// device callback was started with, else the opened device's, else the
    /// engine's rate.
    double scanSampleRate_() const;
    /// The rate of the device opened at start-up.
    std::atomic<double> openedDeviceRate_ { 0.0 };
    void openDevice_(const juce::XmlElement* deviceState);
    void storeCurrentDeviceName_();
    std::vector<juce::String> outputDeviceNames_();
};

} // namespace Audio
