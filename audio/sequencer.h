#pragma once
// The audio device callback of the engine: once per device block it plays the
// one main processing graph in time with the current song's transport. It
// takes a snapshot of the song's tracks and of the tempo and state, drains
// the transport's command ring, runs the graph with a one-block fade when the
// transport starts or stops and a crossfaded double render at a one-shot jump
// or a cycle wrap, stays silent at the song end and tells the main thread,
// advances the play position and the beat clock, and runs the command and
// control tracks in a second pass after the graph.
#include "audio/transport.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Audio {

class Track;

class Sequencer final : public juce::AudioIODeviceCallback
{
public:
    /// Tracks the block snapshot holds without growing; more tracks grow it
    /// on the main thread (reserveTracks).
    static constexpr std::size_t initialTrackCapacity = 1024;

    Sequencer();
    /// Takes the processor out, releases it.
    ~Sequencer() override;

    /// Main thread: plays `processor` from the next block (null: nothing),
    /// prepared for the device's settings when a device has started. The
    /// previous processor is released.
    void setProcessor(juce::AudioProcessor* processor);
    juce::AudioProcessor* currentProcessor() const noexcept { return processor_; }

    /// Main thread: makes room for `count` tracks in the block snapshot, so
    /// that taking it never allocates. Waits for a running block to end.
    void reserveTracks(std::size_t count);

    /// The device's thread, once per block.
    void audioDeviceIOCallbackWithContext(const float* const* inputs, int numInputs, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override;
    /// Main thread (or the device's): sizes the buffers for the device's block size.
    void audioDeviceAboutToStart(juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /// The device's settings as of its start; 0 while no device runs.
    double sampleRate() const noexcept { return sampleRate_.load(); }
    int blockSize() const noexcept { return blockSize_.load(); }
    int numInputChannels() const noexcept { return numInputChannels_; }
    int numOutputChannels() const noexcept { return numOutputChannels_; }

    /// Somewhere on the stack of the thread that ran the first block since
    /// the device started (null before), so that it can be kept resident.
    const void* audioThreadStack() const noexcept { return audioStack_.load(); }

    /// The tracks of the current block (audio thread, inside a block).
    const std::vector<Track*>& blockTracks() const noexcept { return tracks_; }

    /// Engine-wide MIDI event counter: track processors and MIDI terminals
    /// increment it before each event they publish. Audio thread.
    std::int64_t eventCounter = 0;
    /// Samples processed since the engine started. Audio thread.
    std::int64_t sampleCount = 0;
    /// Some track of the song is soloed; recomputed at the start of every block.
    std::atomic<bool> anySolo { false };
    /// True while the command and control tracks run after the graph. Audio thread.
    bool secondPass = false;
    /// The current song's transport; set by transports when they are built,
    /// cleared by their destruction under `lock`.
    std::atomic<Transport*> transport { nullptr };
    /// Held for the whole block, the processor swap and device changes:
    /// whoever holds it knows that no block is running.
    juce::CriticalSection lock;

private:
    struct Notice;

    void runProcessor_(juce::AudioBuffer<float>& buffer);
    void songBlock_(Transport& transport, juce::AudioBuffer<float>& working, float* const* outputs, int numOutputs,
                    int numSamples);
    void crossfadedBlock_(Transport& transport, juce::AudioBuffer<float>& working, int numSamples, double boundary,
                          double target, TransportState blockState);
    void normalBlock_(Transport& transport, juce::AudioBuffer<float>& working, int numSamples, TransportState blockState);
    void songEndBlock_(Transport& transport, float* const* outputs, int numOutputs, int numSamples,
                       TransportState blockState);
    void takeTrackSnapshot_(Application::Document& song);
    void handlePanic_(Transport& transport);
    void secondPass_(juce::AudioBuffer<float>& working);
    void postSongEndNotice_(Transport& transport);
    void sizeBuffers_(int channels, int samples);

    juce::AudioProcessor* processor_ = nullptr;
    bool isPrepared_ = false;
    /// Set when a device starts: its thread's first block hands its priority to the stretch-ahead workers.
    std::atomic<bool> followPriority_ { false };
    std::atomic<const void*> audioStack_ { nullptr };
    std::atomic<double> sampleRate_ { 0.0 };
    std::atomic<int> blockSize_ { 0 };
    int numInputChannels_ = 0;
    int numOutputChannels_ = 0;
    std::vector<float*> channels_;
    juce::AudioBuffer<float> tempBuffer_ { 1, 1 };
    juce::MidiBuffer incomingMidi_;
    TransportState previousState_ = TransportState::Stopped;
    juce::AudioBuffer<float> scratch_ { 2, 5120 };
    std::vector<Track*> tracks_;
    /// Shared with the song-end notices in flight, so that one that runs after
    /// the sequencer is gone does nothing.
    std::shared_ptr<Notice> notice_;
};

} // namespace Audio
