#include "audio/track_processor.h"

#include "application/document.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/context.h"
#include "audio/denormal_offset.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "model/object_type.h"

namespace Audio {

namespace {

constexpr int notes = 128;

void silence(juce::AudioBuffer<float>& audio)
{
    if (!audio.hasBeenCleared())
        audio.clear();
}

/// Every note of one channel (0-15) off, then controllers 123 (all notes off) and 120 (all sound off).
void addAllNotesOff(juce::MidiBuffer& midi, int channel)
{
    for (int note = 0; note < notes; ++note)
    {
        const std::uint8_t off[3] = { static_cast<std::uint8_t>(0x80 + channel), static_cast<std::uint8_t>(note), 0 };
        midi.addEvent(off, 3, 0);
    }
    for (const std::uint8_t controller : { 123, 120 })
    {
        const std::uint8_t message[3] = { static_cast<std::uint8_t>(0xB0 + channel), controller, 0 };
        midi.addEvent(message, 3, 0);
    }
}

} // namespace

TrackProcessor::TrackProcessor(Transport& transport, Track& track) : track_(track), transport_(transport)
{
    inputEvents.reserve(reservedEvents);
}

// audio thread
void TrackProcessor::gatherMidiInput_()
{
    const auto type = track_.trackType();
    if (type != Track::instrument && type != Track::midi)
        return;
    const Channel* channel = track_.channel();
    const Application::Document* song = track_.document();
    if (channel == nullptr || song == nullptr)
        return;
    const Terminal* input = channel->midiInputs.at(0);
    if (input == nullptr)
        return;
    const std::int64_t block = song->engine.sequencer.sampleCount;
    for (const Cable* cable : input->cables)
    {
        if (cable == nullptr || cable->source == nullptr || cable->destination == nullptr)
            continue;
        const Connectable* owner = cable->source->owner();
        const std::vector<Midi::event_with_address_t>* events = &cable->source->events;
        if (owner != nullptr && owner->type() == Application::ObjectType::channel)
        {
            const Track* source = static_cast<const Channel*>(owner)->track.load();
            if (source == nullptr || source->outputEventsBlock != block)
                continue; // nothing of this block: the source has not run yet, or runs after this track
            events = &source->outputEvents;
        }
        inputEvents.insert(inputEvents.end(), events->begin(), events->end());
    }
}

// audio thread
void TrackProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    // A torn-down channel's processor may still run in the render sequence
    // the graph holds; it must not reach the track or the transport then.
    if (detached.load())
    {
        inputEvents.clear();
        silence(audio);
        midi.clear();
        return;
    }

    inputEvents.clear();
    gatherMidiInput_();
    if (silenceNextBlock.load())
    {
        silence(audio);
        midi.clear();
        inputEvents.clear();
    }

    const Application::Document* song = track_.document();
    Context* engine = song != nullptr ? &song->engine : nullptr;
    if (track_.channel() != nullptr && latencySamples == -1)
    {
        auto* device = engine != nullptr ? engine->deviceManager.getCurrentAudioDevice() : nullptr;
        latencySamples = device != nullptr ? device->getOutputLatencyInSamples() : 0;
    }

    const int n = audio.getNumSamples();
    const double k = transport_.bpmSnapshot.load() / 60.0 / Transport::defSampleRate.load();
    const auto p = static_cast<double>(transport_.position.load());
    processBlock_(p * k, (p + n) * k, latencySamples * k, audio, midi);
    lastBlockBegin.store(p * k);
    lastBlockEnd.store((p + n) * k);

    continueAllNotesOff_(midi);
    publishMidiOutput_(midi);

    juce::FloatVectorOperations::disableDenormalisedNumberSupport(true);
    addDenormalOffset(audio, n);
    audio.setNotClear();

    const bool active = song != nullptr && song->attached.load();
    monitoring.store(active && (derived.load() || audition.load()));
    lastTransportState.store(transport_.stateSnapshot.load());
    silenceNextBlock.exchange(false);
}

// audio thread
void TrackProcessor::continueAllNotesOff_(juce::MidiBuffer& midi)
{
    int remaining = allNotesOffChannels_.load();
    while (remaining > 0 && !allNotesOffChannels_.compare_exchange_weak(remaining, remaining - 1))
    {
    }
    if (remaining > 0)
        addAllNotesOff(midi, midiChannels - remaining);
}

// audio thread
void TrackProcessor::publishMidiOutput_(const juce::MidiBuffer& midi)
{
    auto& published = track_.outputEvents;
    published.clear();
    const Application::Document* song = track_.document();
    if (song == nullptr)
        return;
    auto& counter = song->engine.sequencer.eventCounter;
    track_.outputEventsBlock = song->engine.sequencer.sampleCount;
    const Midi::channel_input_t address { track_.audio_id() };
    for (const auto metadata : midi)
        published.push_back({ address, ++counter, Midi::Message::from_bytes(metadata.data, static_cast<std::size_t>(metadata.numBytes)) });
}

} // namespace Audio
