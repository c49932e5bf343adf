#pragma once
// The seven parameters of the transport processor, in their fixed order:
// Tempo, Panic, Position (in bars), Play, Record, Time Signature and Visual
// Metronome. Command tracks set them on the audio thread, the interface on
// the main thread; five of them then show the change on the song's view.
#include <juce_audio_processors/juce_audio_processors.h>

namespace Application { class Document; }

namespace Audio {

class Transport;
class TransportProcessor;

/// What every transport parameter shares: its processor, its name, label and
/// number of steps, and the text rules.
class TransportParam : public juce::AudioPluginInstance::HostedParameter
{
public:
    TransportParam(TransportProcessor& processor, const char* name, const char* label, int steps);

    juce::String getParameterID() const override { return name_; }
    /// The whole name, whatever length is asked for.
    juce::String getName(int) const override { return name_; }
    juce::String getLabel() const override { return label_; }
    int getNumSteps() const override { return steps_; }
    bool isAutomatable() const override { return true; }
    bool isMetaParameter() const override { return false; }

    /// The float a stream reads from the start of the text (blanks skipped):
    /// `blank` for an empty or blank text, 0 for one that starts with no number.
    static float leadingNumber(const juce::String& text, float blank);
    /// 1 or 0 for the words of a switch (compared lower-cased), else the leading number.
    static float switchValue(const juce::String& text, const char* onWord, const char* offWord);

protected:
    /// The transport, or null when it has gone.
    Transport* transport() const;
    /// The transport's song, or null.
    Application::Document* song() const;
    TransportProcessor& processor_;

private:
    juce::String name_;
    juce::String label_;
    int steps_;
};

/// Tempo: v × 170 + 60 beats per minute.
class TempoParam final : public TransportParam
{
public:
    explicit TempoParam(TransportProcessor& p) : TransportParam(p, "Tempo", "bpm", defaultSteps()) {}
    float getValue() const override;
    /// Writes tempo and position directly; the beat position stays.
    void setValue(float value) override;
    float getDefaultValue() const override { return 60.0f / 170.0f; }
    juce::String getText(float value, int) const override;
    float getValueForText(const juce::String& text) const override;
    static int defaultSteps() { return juce::AudioProcessor::getDefaultNumParameterSteps(); }
};

/// Panic: any value asks the transport for a panic.
class PanicParam final : public TransportParam
{
public:
    explicit PanicParam(TransportProcessor& p) : TransportParam(p, "Panic", "", 1) {}
    float getValue() const override { return 0.0f; }
    void setValue(float value) override;
    float getDefaultValue() const override { return 0.0f; }
    juce::String getText(float, int) const override { return "Play panic clips"; }
    float getValueForText(const juce::String& text) const override { return leadingNumber(text, 0.0f); }
};

/// Position in bars from 1: beats × k ÷ numerator + 1, k being 1 in x/4 and 2 otherwise.
class PositionParam final : public TransportParam
{
public:
    explicit PositionParam(TransportProcessor& p)
        : TransportParam(p, "Position", "bars", TempoParam::defaultSteps()) {}
    float getValue() const override;
    void setValue(float value) override;
    float getDefaultValue() const override { return 1.0f; }
    juce::String getText(float value, int) const override;
    /// The text counts beats.
    float getValueForText(const juce::String& text) const override;
    /// The beat of a position in bars, for the song's time signature.
    static double beatsForBars(double bars, const Application::Document* song);
};

/// Play: on posts Play (unless playing), off posts Stop.
class PlayParam final : public TransportParam
{
public:
    explicit PlayParam(TransportProcessor& p) : TransportParam(p, "Play", "", 2) {}
    float getValue() const override;
    void setValue(float value) override;
    float getDefaultValue() const override { return 0.0f; }
    juce::String getText(float value, int) const override { return value != 0.0f ? "Play" : "Stop"; }
    float getValueForText(const juce::String& text) const override { return switchValue(text, "play", "stop"); }
};

/// Record: on clears a pending panic and posts Record, off posts Stop.
class RecordParam final : public TransportParam
{
public:
    explicit RecordParam(TransportProcessor& p) : TransportParam(p, "Record", "", 2) {}
    float getValue() const override;
    void setValue(float value) override;
    float getDefaultValue() const override { return 0.0f; }
    juce::String getText(float value, int) const override { return value != 0.0f ? "Record" : "Stop"; }
    float getValueForText(const juce::String& text) const override { return switchValue(text, "record", "stop"); }
};

/// Time Signature: 24 steps, 1/4 to 12/4, then 1/8 to 13/8.
class TimeSignatureParam final : public TransportParam
{
public:
    explicit TimeSignatureParam(TransportProcessor& p) : TransportParam(p, "Time Signature", "", 24) {}
    float getValue() const override;
    void setValue(float value) override;
    float getDefaultValue() const override { return 0.125f; }
    juce::String getText(float value, int) const override;
    float getValueForText(const juce::String& text) const override;
    /// The value of a signature: (n − 1) ÷ 24 for x/4, (n + 11) ÷ 24 for every other denominator.
    static float valueFor(int numerator, int denominator);
    /// The signature of a value.
    static std::pair<int, int> signatureFor(float value);
};

/// Visual Metronome: flashes the stage on every beat while on.
class VisualMetronomeParam final : public TransportParam
{
public:
    explicit VisualMetronomeParam(TransportProcessor& p) : TransportParam(p, "Visual Metronome", "", 2) {}
    float getValue() const override;
    void setValue(float value) override;
    float getDefaultValue() const override { return 0.0f; }
    juce::String getText(float value, int) const override { return value != 0.0f ? "On" : "Off"; }
    float getValueForText(const juce::String& text) const override { return switchValue(text, "play", "stop"); }
};

} // namespace Audio
