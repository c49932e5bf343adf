#include "audio/metronome_processor.h"

#include "base/resources.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace Audio {

namespace {

constexpr int lowNote = 31;
constexpr int highNote = 37;
constexpr double maximumSampleSeconds = 10.0;
constexpr float outputGain = 4.0f;
/// A click ends this long before the next tick: 0.125 beats after its own in x/4.
constexpr double noteOffBeforeTick = 0.875;
constexpr double defaultTempo = 120.0;
constexpr double minimumTempo = 60.0;
constexpr double maximumTempo = 230.0;

/// One frame of silence, standing in for a sample that cannot be read.
class SilentReader final : public juce::AudioFormatReader
{
public:
    SilentReader() : juce::AudioFormatReader(nullptr, "silence")
    {
        sampleRate = 44100.0;
        bitsPerSample = 32;
        lengthInSamples = 1;
        numChannels = 1;
        usesFloatingPointData = true;
    }

    bool readSamples(int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64,
                     int numSamples) override
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::fill_n(destChannels[c] + startOffsetInDestBuffer, numSamples, 0);
        return true;
    }
};

std::unique_ptr<juce::AudioFormatReader> openSample(const std::string& name)
{
    const auto path = qv::resource_path(name, "wav");
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (!path.empty())
    {
        auto stream = std::make_unique<juce::FileInputStream>(juce::File(path));
        if (stream->openedOk())
            reader.reset(juce::WavAudioFormat().createReaderFor(stream.release(), true));
    }
    if (reader == nullptr)
    {
        std::printf("Metronome sample \"%s.wav\" cannot be read; its click stays silent\n", name.c_str());
        std::fflush(stdout);
        reader = std::make_unique<SilentReader>();
    }
    return reader;
}

juce::BigInteger notes(std::initializer_list<int> numbers)
{
    juce::BigInteger set;
    for (int n : numbers)
        set.setBit(n);
    return set;
}

} // namespace

const juce::MidiMessage MetronomeProcessor::noteOnMsg(0x90, highNote, 127);
const juce::MidiMessage MetronomeProcessor::noteOffMsg(0x80, highNote, 127);
const juce::MidiMessage MetronomeProcessor::noteOnLowMsg(0x90, lowNote, 127);
const juce::MidiMessage MetronomeProcessor::noteOffLowMsg(0x80, lowNote, 127);

MetronomeProcessor::MetronomeProcessor() : BuiltinProcessor(description, 4)
{
    synth_.addVoice(new juce::SamplerVoice());
    const auto up = openSample("MetronomeUp");
    const auto beat = openSample("Metronome");
    // The synthesiser starts a note on every sound that answers it, in the order
    // the sounds were added, and the single voice ends up with the last one. So
    // "Ping Low" comes last: notes 31-35 sound it, and only 37 reaches "Ping Hi",
    // a semitone above its root.
    synth_.addSound(new juce::SamplerSound("Ping Hi", *beat, notes({ 31, 32, 33, 34, 35, 37 }), 36, 0.0, 0.0, maximumSampleSeconds));
    synth_.addSound(new juce::SamplerSound("Ping Low", *up, notes({ 31, 32, 33, 34, 35 }), 31, 0.0, 0.0, maximumSampleSeconds));
}

void MetronomeProcessor::prepareToPlay(double sampleRate, int)
{
    synth_.setCurrentPlaybackSampleRate(sampleRate);
}

// audio thread
void MetronomeProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The graph's MIDI buffers come with room to spare and clearing keeps it,
    // so adding the clicks below does not allocate.
    midi.clear();
    buffer.clear();
    auto* playHead = getPlayHead();
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (!position.hasValue() || !(position->getIsPlaying() || position->getIsRecording()))
        return;

    const double sampleRate = synth_.getSampleRate();
    const int n = buffer.getNumSamples();
    if (sampleRate <= 0.0 || n <= 0)
        return;
    const double bpm = juce::jlimit(minimumTempo, maximumTempo, position->getBpm().orFallback(defaultTempo));
    const auto signature = position->getTimeSignature().orFallback(juce::AudioPlayHead::TimeSignature {});
    const juce::int64 numerator = signature.numerator > 0 ? signature.numerator : 4;
    const double ticksPerBeat = signature.denominator == 8 ? 2.0 : 1.0;

    const double beatsPerSample = (1.0 / 60.0) * bpm / sampleRate;
    const auto timeInSamples = static_cast<double>(position->getTimeInSamples().orFallback(0));
    const double startBeat = timeInSamples * beatsPerSample;
    const double endBeat = (timeInSamples + n) * beatsPerSample;
    const auto offsetOf = [&](double beat) {
        const auto offset = std::lround((beat - startBeat) * 60.0 / bpm * sampleRate);
        return static_cast<int>(juce::jlimit(0L, static_cast<long>(n - 1), offset));
    };

    const double tickIndex = std::ceil(startBeat * ticksPerBeat);
    const double tickBeat = tickIndex / ticksPerBeat;
    if (startBeat <= tickBeat && tickBeat < endBeat)
    {
        const bool barStart = static_cast<juce::int64>(tickIndex) % numerator == 0;
        midi.addEvent(barStart ? noteOnLowMsg : noteOnMsg, offsetOf(tickBeat));
    }
    const double offBeat = tickBeat - noteOffBeforeTick;
    if (startBeat < offBeat && offBeat <= endBeat)
    {
        midi.addEvent(noteOffMsg, offsetOf(offBeat));
        midi.addEvent(noteOffLowMsg, offsetOf(offBeat));
    }

    synth_.renderNextBlock(buffer, midi, 0, n);
    buffer.applyGain(outputGain);
}

} // namespace Audio
