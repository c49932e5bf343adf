#include "audio/transport_parameters.h"

#include "application/document.h"
#include "audio/transport.h"
#include "audio/transport_processor.h"
#include "model/tempo.h"

#include <cmath>
#include <sstream>

namespace Audio {

namespace {

constexpr double tempoSpan = 170.0;
constexpr double tempoBase = 60.0;
constexpr int signatureSteps = 24;

/// 1 in x/4, 2 in every other time signature: the beats of a bar's unit.
double beatUnit(const Application::Document* song)
{
    return song == nullptr || song->denominator.load() == 4 ? 1.0 : 2.0;
}

double numeratorOf(const Application::Document* song)
{
    const int numerator = song != nullptr ? song->numerator.load() : 4;
    return numerator > 0 ? numerator : 4;
}

std::string streamed(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

TransportParam::TransportParam(TransportProcessor& processor, const char* name, const char* label, int steps)
    : processor_(processor), name_(name), label_(label), steps_(steps)
{
}

Transport* TransportParam::transport() const
{
    return processor_.transport();
}

Application::Document* TransportParam::song() const
{
    const Transport* t = transport();
    return t != nullptr ? t->song() : nullptr;
}

float TransportParam::leadingNumber(const juce::String& text, float blank)
{
    if (text.trim().isEmpty())
        return blank;
    std::istringstream in(text.toStdString());
    float value = 0.0f;
    if (!(in >> value))
        return 0.0f;
    return value;
}

float TransportParam::switchValue(const juce::String& text, const char* onWord, const char* offWord)
{
    const auto lower = text.toLowerCase();
    if (lower == "on" || lower == onWord)
        return 1.0f;
    if (lower == "off" || lower == offWord)
        return 0.0f;
    return leadingNumber(text, 0.0f);
}

float TempoParam::getValue() const
{
    const Transport* t = transport();
    const double bpm = t != nullptr ? t->bpm.load() : Score::defaultTempo;
    return static_cast<float>((static_cast<float>(bpm) - tempoBase) / tempoSpan);
}

void TempoParam::setValue(float value)
{
    Transport* t = transport();
    if (t == nullptr)
        return;
    // Command tracks may send any value; the tempo stays within the engine's range.
    const double tempo = Score::sanitize_tempo(std::round(value * tempoSpan + tempoBase));
    const double old = t->bpm.load();
    t->position.store(static_cast<std::int64_t>(std::trunc(old * static_cast<double>(t->position.load()) / tempo)));
    t->bpm.store(tempo);
}

juce::String TempoParam::getText(float value, int) const
{
    return streamed(value * tempoSpan + tempoBase) + " bpm";
}

float TempoParam::getValueForText(const juce::String& text) const
{
    const double x = leadingNumber(text, static_cast<float>(Score::defaultTempo));
    return static_cast<float>((x - tempoBase) / tempoSpan);
}

void PanicParam::setValue(float)
{
    if (Transport* t = transport())
        t->panic.store(1);
}

double PositionParam::beatsForBars(double bars, const Application::Document* song)
{
    return (bars - 1.0) * numeratorOf(song) / beatUnit(song);
}

float PositionParam::getValue() const
{
    const Transport* t = transport();
    if (t == nullptr)
        return 1.0f;
    const Application::Document* s = song();
    return static_cast<float>(t->positionInBeats() * beatUnit(s) / numeratorOf(s) + 1.0);
}

void PositionParam::setValue(float value)
{
    Transport* t = transport();
    if (t == nullptr)
        return;
    const double beats = beatsForBars(value, song());
    const auto samples = Transport::beatsToSamples(beats, t->bpm.load());
    if (!samples)
        return; // no position of any song
    t->position.store(*samples);
    t->positionChangeCount.fetch_add(1);
    if (t->state.load() == TransportState::Recording)
        t->nextTake.fetch_add(1);
    processor_.show_on_surface(TransportProcessor::SurfaceChange::caret, beats);
}

juce::String PositionParam::getText(float value, int) const
{
    std::ostringstream out;
    out << value;
    return out.str();
}

float PositionParam::getValueForText(const juce::String& text) const
{
    const Application::Document* s = song();
    const double x = leadingNumber(text, 1.0f);
    return static_cast<float>(x * beatUnit(s) / numeratorOf(s) + 1.0);
}

float PlayParam::getValue() const
{
    const Transport* t = transport();
    return t != nullptr && t->stateSnapshot.load() != TransportState::Stopped ? 1.0f : 0.0f;
}

void PlayParam::setValue(float value)
{
    Transport* t = transport();
    if (t == nullptr)
        return;
    const bool on = value > 0.0f;
    if (on)
    {
        if (t->state.load() != TransportState::Playing)
            (void)t->postCommand(TransportCommand::Play);
    }
    else
        (void)t->postCommand(TransportCommand::Stop);
    processor_.show_on_surface(TransportProcessor::SurfaceChange::play, on ? 1.0 : 0.0);
}

float RecordParam::getValue() const
{
    const Transport* t = transport();
    return t != nullptr && t->stateSnapshot.load() == TransportState::Recording ? 1.0f : 0.0f;
}

void RecordParam::setValue(float value)
{
    Transport* t = transport();
    if (t == nullptr)
        return;
    const bool on = value > 0.0f;
    if (on)
    {
        t->panic.store(0);
        (void)t->postCommand(TransportCommand::Record);
    }
    else
        (void)t->postCommand(TransportCommand::Stop);
    processor_.show_on_surface(TransportProcessor::SurfaceChange::record, on ? 1.0 : 0.0);
}

float TimeSignatureParam::valueFor(int numerator, int denominator)
{
    return static_cast<float>(denominator == 4 ? numerator - 1 : numerator + 11) / signatureSteps;
}

std::pair<int, int> TimeSignatureParam::signatureFor(float value)
{
    const int step = static_cast<int>(std::trunc(std::clamp(value, 0.0f, 1.0f) * signatureSteps));
    return step < 12 ? std::pair { step + 1, 4 } : std::pair { step - 11, 8 };
}

float TimeSignatureParam::getValue() const
{
    const Application::Document* s = song();
    return s != nullptr ? valueFor(s->numerator.load(), s->denominator.load()) : 0.0f;
}

void TimeSignatureParam::setValue(float value)
{
    Application::Document* s = song();
    if (s == nullptr)
        return;
    const auto [numerator, denominator] = signatureFor(value);
    s->numerator.store(numerator);
    s->denominator.store(denominator);
    processor_.show_on_surface(TransportProcessor::SurfaceChange::timeSignature, numerator * 256.0 + denominator);
}

juce::String TimeSignatureParam::getText(float value, int) const
{
    const auto [numerator, denominator] = signatureFor(value);
    return juce::String(numerator) + "/" + juce::String(denominator);
}

float TimeSignatureParam::getValueForText(const juce::String& text) const
{
    std::istringstream in(text.toStdString());
    int numerator = 0;
    int denominator = 0;
    char separator = 0;
    if (!(in >> numerator >> separator >> denominator) || separator != '/')
        return 0.125f;
    return valueFor(numerator, denominator);
}

float VisualMetronomeParam::getValue() const
{
    const Transport* t = transport();
    return t != nullptr && t->visualMetronome.load() ? 1.0f : 0.0f;
}

void VisualMetronomeParam::setValue(float value)
{
    Transport* t = transport();
    if (t == nullptr)
        return;
    const bool on = value > 0.0f;
    t->visualMetronome.store(on);
    processor_.show_on_surface(TransportProcessor::SurfaceChange::visualMetronome, on ? 1.0 : 0.0);
}

} // namespace Audio
