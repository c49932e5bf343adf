#include "audio/note_repeat_effect.h"

#include "application/document.h"
#include "audio/track.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Midi {

namespace {

constexpr std::size_t reservedNotes = 32;
constexpr double jumped = 0.0000001;
constexpr double settled = 0.00001;

void add(juce::MidiBuffer& midi, const Message& m, int offset)
{
    const std::uint8_t bytes[3] = { m.byte(0), m.byte(1), m.byte(2) };
    midi.addEvent(bytes, 3, offset);
}

} // namespace

NoteRepeat::NoteRepeat(Audio::Track& track, Audio::Transport& transport) : track_(track), transport_(transport)
{
    repeating_.reserve(reservedNotes);
    released_.reserve(reservedNotes);
}

const std::vector<std::string>& NoteRepeat::paramNames() const
{
    static const std::vector<std::string> names { "Note Repeat/Metric Value", "Note Repeat/Swing", "Note Repeat/Speed" };
    return names;
}

float NoteRepeat::parameter(int index) const
{
    switch (index)
    {
    case 0: return noteValue_.load().toAutomationValue();
    case 1: return swing_.load();
    case 2: return speed_.load();
    default: return 0.0f;
    }
}

std::string NoteRepeat::paramString(int index) const
{
    switch (index)
    {
    case 0: return noteValue_.load().text();
    case 1: return percent_text(swing_.load());
    case 2: return percent_text(speed_.load());
    default: return {};
    }
}

void NoteRepeat::setParameter(int index, float value)
{
    switch (index)
    {
    case 0:
    {
        const auto v = Score::MetricValue::fromAutomationValue(value);
        noteValue_.store(v);
        if (v.is_off())
        {
            swingNoteValue_.store(Score::MetricValue::off());
            break;
        }
        // 4/3 of the note value, reduced.
        const int g1 = std::gcd(4 * v.numerator, v.denominator);
        const int a = 4 * v.numerator / g1, c = v.denominator / g1;
        const int g2 = std::gcd(a, 3 * c);
        swingNoteValue_.store({ a / g2, 3 * c / g2 });
        break;
    }
    case 1: swing_.store(value); break;
    case 2: speed_.store(value); break;
    default: break;
    }
}

// audio thread
void NoteRepeat::allOff_(juce::MidiBuffer& midi)
{
    for (const auto& entry : repeating_)
        add(midi, note_off(entry.note, entry.channel), 0);
    repeating_.clear();
}

// audio thread
void NoteRepeat::processBlock(bool, const qv::interval<double>& beats, juce::MidiBuffer& midi)
{
    const auto state = transport_.stateSnapshot.load();
    const double b = beats.begin, e = beats.end;
    const Score::MetricValue value = noteValue_.load();
    if (value.is_off())
    {
        lastState_ = state;
        lastBeats_ = beats;
        return;
    }
    const double bpm = transport_.bpmSnapshot.load();
    const double rate = Audio::Transport::defSampleRate.load();
    const Application::Document* song = track_.document();
    const double T = song != nullptr ? song->denominator.load() : 4.0;
    const double step = value.numerator * 4.0 / value.denominator * T / 4.0;
    const Score::MetricValue swingValue = swingNoteValue_.load();
    const double swing = swing_.load();
    const double longer = (1.0 - swing) * step + swing * (T / 4.0) * (4.0 * swingValue.numerator / swingValue.denominator);
    const double shorter = 2.0 * step - longer;
    const auto interval = [&](int count) { return count % 2 == 0 ? longer : shorter; };

    double p = b, q = e;
    const bool stopped = state == Audio::TransportState::Stopped;
    if (stopped && lastState_ == Audio::TransportState::Stopped)
    {
        clock_ = { clock_.begin + std::abs(e - b), clock_.end + std::abs(e - b) };
        p = clock_.begin;
        q = clock_.end;
    }
    else if (stopped)
    {
        clock_ = { 0.0, std::abs(e - b) };
        allOff_(midi);
    }
    else if (state == lastState_)
    {
        if (std::abs(b - lastBeats_.end) > jumped)
            for (auto& entry : repeating_)
            {
                const double shift = b - lastBeats_.end;
                entry.nextOn += shift;
                entry.nextOff += shift;
                entry.gridBase += shift;
            }
    }
    else
        allOff_(midi);

    // Input: the buffer is read, never changed; what the effect adds comes after.
    released_.clear();
    const Score::MetricValue quantize = track_.quantizeValue.load();
    const double grid = (T / 4.0) * (quantize.numerator * 4.0 / quantize.denominator);
    for (const auto metadata : midi)
    {
        if (metadata.numBytes != 3)
            continue;
        const std::uint8_t status = metadata.data[0] & 0xF0;
        const int c = (metadata.data[0] & 0x0F) + 1, k = metadata.data[1], v = metadata.data[2];
        const auto found = std::find_if(repeating_.begin(), repeating_.end(),
                                        [&](const RepeatingNote& n) { return n.channel == c && n.note == k; });
        if (status == 0x80 || (status == 0x90 && v == 0))
        {
            if (found != repeating_.end())
            {
                released_.push_back({ c, k });
                repeating_.erase(found);
            }
        }
        else if (status == 0x90)
        {
            if (repeating_.empty() && stopped)
            {
                clock_ = { 0.0, std::abs(e - b) };
                p = clock_.begin;
                q = clock_.end;
            }
            const double i = std::round(p / grid);
            RepeatingNote entry { c, k, static_cast<float>(v) / 127.0f, 0, p, p + gate * longer, i * grid, p - i * grid };
            if (found != repeating_.end())
                *found = entry;
            else
                repeating_.push_back(entry);
        }
        else if (status == 0xA0 && found != repeating_.end())
            found->velocity = static_cast<float>(v) / 127.0f;
        else if (status == 0xD0)
            for (auto& entry : repeating_)
                if (entry.channel == c)
                    entry.velocity = static_cast<float>(k) / 127.0f;
    }
    // Adding while iterating would disturb the walk above, so the adds wait until here.
    for (const auto& note : released_)
        add(midi, note_off(note.note, note.channel), 0);

    if (!repeating_.empty())
    {
        const double samplesPerBeat = 60.0 / bpm * rate;
        const int cap = static_cast<int>(std::lround(std::abs(q - p) * samplesPerBeat)) - 2;
        const auto at = [&](double x) { return std::clamp(static_cast<int>(std::lround((x - p) * samplesPerBeat)), 0, std::max(cap, 0)); };
        const float speed = speed_.load();
        for (auto& entry : repeating_)
        {
            if (p <= entry.nextOff && entry.nextOff < q)
            {
                add(midi, note_off(entry.note, entry.channel), at(entry.nextOff));
                entry.offset = (1.0 - speed) * entry.offset;
                if (std::abs(entry.offset) < settled)
                    entry.offset = 0.0;
                entry.gridBase += interval(entry.count);
                entry.nextOn = entry.gridBase + entry.offset;
                ++entry.count;
                entry.nextOff = entry.nextOn + gate * interval(entry.count);
            }
            else if (entry.count > 0 && p <= entry.nextOn && entry.nextOn < q)
            {
                const float scale = entry.count % 2 == 0 ? 1.0f : oddVelocity;
                const float velocity = std::nearbyint(entry.velocity * scale * 127.0f);
                add(midi, note_on(entry.note, entry.channel, static_cast<int>(std::clamp(velocity, 0.0f, 127.0f))),
                    at(entry.nextOn));
            }
        }
    }
    lastState_ = state;
    lastBeats_ = beats;
}

} // namespace Midi
