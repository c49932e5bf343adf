#include "audio/looper.h"

#include "application/document.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/sequencer.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/clip_registry.h"
#include "model/loop.h"
#include "model/unheld_release.h"

#include <algorithm>
#include <cmath>

namespace Midi {

namespace {

constexpr int channels = 16;
constexpr int notes = 128;
/// Events a fresh take holds before its sequence grows.
constexpr std::size_t takeEvents = 4096;
constexpr double nearEnd = 0.01;
constexpr double unheldLength = 1.2;

bool isPedal(const Message& m)
{
    return !m.is_heap() && m.size() == 3 && (m.status() & 0xF0) == 0xB0 && (m.data1() == 64 || m.data1() == 66);
}

bool isInlineNoteOnOrOff(const Message& m)
{
    return !m.is_heap() && m.size() == 3 && ((m.status() & 0xF0) == 0x80 || (m.status() & 0xF0) == 0x90);
}

} // namespace

Looper::Looper(Audio::TrackProcessor& processor)
    : processor_(processor), track_(processor.track()), transport_(processor.transport()),
      lastState_(processor.transport().stateSnapshot.load())
{
    openNotes_.reserve(reservedNotes);
    heldNotes_.reserve(reservedNotes);
    output_.reserve(reservedOutput);
    noteOffEvents_.reserve(Audio::TrackProcessor::reservedEvents);
    otherEvents_.reserve(Audio::TrackProcessor::reservedEvents);
}

const std::vector<std::string>& Looper::paramNames() const
{
    static const std::vector<std::string> names { "Quantize/Metric Value", "Quantize/Amount" };
    return names;
}

float Looper::parameter(int index) const
{
    switch (index)
    {
    case 0: return track_.quantizeValue.load().toAutomationValue();
    case 1: return amount_.load();
    default: return 0.0f;
    }
}

std::string Looper::paramString(int index) const
{
    switch (index)
    {
    case 0: return track_.quantizeValue.load().text();
    case 1: return percent_text(amount_.load());
    default: return {};
    }
}

void Looper::setParameter(int index, float value)
{
    if (index == 0)
        track_.quantizeValue.store(Score::MetricValue::fromAutomationValue(value));
    else if (index == 1)
        amount_.store(value);
}

void Looper::prepareTakes()
{
    // What left the song while the audio thread held it goes once it is let go.
    Utility::release_unheld();
    const Application::Document* song = track_.document();
    if (song == nullptr)
        return;
    supply_.refill([&] {
        auto clip = std::make_shared<Clip>(song->clipRegistry, 0);
        clip->edit_events([](EventSequence& events) { events.reserve(takeEvents); });
        madeTakes_.push_back(clip);
        return clip;
    });
    // A take written on the audio thread never grows there: larger storage is
    // made ready here while it still has room for half a fresh take.
    std::erase_if(madeTakes_, [](const std::weak_ptr<Clip>& made) { return made.expired(); });
    for (const auto& made : madeTakes_)
        if (const auto take = made.lock())
            take->provide_room(takeEvents / 2);
    missedTake.store(false);
}

// audio thread
void Looper::processBlock(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi)
{
    recordEvents_(audition, beats, midi);
}

// audio thread
void Looper::collect_(Block& block)
{
    for (auto& slot : slots_)
        slot = {};
    Score::RegionSequence::Locker locker(track_.regions);
    const auto& regions = locker.elements();
    const auto first = std::partition_point(regions.begin(), regions.end(),
                                            [&](const auto& region) { return region->time().end < block.b; });
    auto last = std::partition_point(first, regions.end(), [&](const auto& region) { return region->time().begin <= block.e; });
    if (first == last)
    {
        const double early = block.state == Audio::TransportState::Recording ? block.lookAhead : 0.0;
        last = std::partition_point(first, regions.end(),
                                    [&](const auto& region) { return region->time().begin <= block.e + early; });
    }
    std::size_t i = 0;
    for (auto it = first; it != last && i < slots_.size(); ++it, ++i)
    {
        LoopSlot& slot = slots_[i];
        slot.region = *it;
        auto loop = std::dynamic_pointer_cast<Score::Loop>(*it);
        if (loop == nullptr)
            continue;
        slot.recordLoop = loop->regionType() == Score::Region::RecordLoop ? loop : loop->rec_loop(locker);
        if (slot.recordLoop != nullptr)
            slot.take = std::dynamic_pointer_cast<Clip>(slot.recordLoop->current_take());
    }
}

// audio thread
void Looper::recordEvents_(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi)
{
    flushPending_();
    const double rate = Audio::Transport::defSampleRate.load();
    const double bpm = transport_.bpmSnapshot.load();
    Block block { beats.begin, beats.end, transport_.stateSnapshot.load(), bpm, rate,
                  std::trunc(lookAheadSeconds * rate) * bpm / 60.0 / rate, transport_.beatClock.load(), false, false };
    collect_(block);
    const Audio::ChannelStripProcessor* strip = track_.strip();
    block.audible = strip != nullptr && strip->audible();
    block.recording = block.state == Audio::TransportState::Recording && block.audible;
    output_.clear();
    if (block.recording)
        startTakes_(block);

    noteOffEvents_.clear();
    otherEvents_.clear();
    if (processor_.silenceNextBlock.load())
    {
        processor_.inputEvents.clear();
        heldNotes_.clear();
        openNotes_.clear();
        silenceAll_(block.b);
    }
    else
    {
        for (const auto& event : processor_.inputEvents)
            (event.message.is_note_off() ? noteOffEvents_ : otherEvents_).push_back(event);
        bool written = false;
        for (const auto& event : otherEvents_)
            otherInput_(block, audition, event, written);
        for (auto it = noteOffEvents_.rbegin(); it != noteOffEvents_.rend(); ++it)
            noteOffInput_(block, *it);
    }
    playNoteOffs_(block);
    midi.clear();
    if (block.state == Audio::TransportState::Stopped)
        stop_(block);
    else
    {
        const bool switched = (lastState_ == Audio::TransportState::Playing && block.state == Audio::TransportState::Recording)
            || (lastState_ == Audio::TransportState::Recording && block.state == Audio::TransportState::Playing);
        if (switched)
            panicLoop.exchange(nullptr);
        playSlots_(block);
    }

    const double samplesPerBeat = 60.0 * rate / bpm;
    const int cap = static_cast<int>(std::lround(std::abs(block.e - block.b) * samplesPerBeat)) - 2;
    for (const auto& event : output_)
    {
        const int offset = std::clamp(static_cast<int>(std::lround((event.time - block.b) * samplesPerBeat)), 0, std::max(cap, 0));
        const Message& m = event.message;
        if (m.is_heap())
        {
            const auto bytes = m.bytes();
            midi.addEvent(bytes.data(), static_cast<int>(bytes.size()), offset);
        }
        else
        {
            const std::uint8_t bytes[3] = { m.byte(0), m.byte(1), m.byte(2) };
            midi.addEvent(bytes, static_cast<int>(m.size()), offset);
        }
    }
    lastState_ = block.state;
}

// audio thread
void Looper::silenceAll_(double at)
{
    for (int c = 1; c <= channels; ++c)
    {
        for (const int controller : { 123, 120, 121 })
            output_.insert({ at, control_change(controller, 0, c) });
        for (int note = 0; note < notes; ++note)
            output_.insert({ at, note_off(note, c) });
    }
}

// audio thread
void Looper::startTakes_(const Block& block)
{
    Score::Loop* panic = panicLoop.load();
    const Application::Document* song = track_.document();
    for (auto& slot : slots_)
    {
        if (slot.region == nullptr || slot.region != slot.recordLoop || slot.recordLoop.get() == panic
            || slot.recordLoop->locked.load() || song == nullptr)
            continue;
        const auto span = slot.recordLoop->time();
        const std::int32_t next = transport_.nextTake.load();
        const auto current = slot.take != nullptr ? slot.take->take : -1;
        std::int32_t number = -1;
        if (span.begin - block.lookAhead <= block.b && block.b < span.end - block.lookAhead)
        {
            if (slot.take == nullptr || current < next)
                number = next;
        }
        else if (transport_.cycleEnabled.load() && span.begin - block.lookAhead < transport_.cycleStart.load()
                 && block.b >= transport_.cycleEnd.load() - block.lookAhead && span.end > transport_.cycleStart.load())
        {
            if (slot.take == nullptr || current <= next)
                number = next + 1;
        }
        if (number < 0)
            continue;
        auto take = supply_.take(number);
        if (take == nullptr)
        {
            missedTake.store(true);
            continue;
        }
        slot.take = take;
        supply_.retire(slot.recordLoop->record_take(std::move(take)));
    }
}

// audio thread
bool Looper::recordInput_(const Block& block, const event_with_address_t& event)
{
    bool written = false;
    const double t = block.b;
    const Score::Loop* panic = panicLoop.load();
    const double cycleStart = transport_.cycleStart.load(), cycleEnd = transport_.cycleEnd.load();
    const double jumpAt = transport_.jumpAt.load(), jumpTarget = transport_.jumpTarget.load();
    for (auto& slot : slots_)
    {
        if (slot.region == nullptr || slot.region.get() == panic)
            break;
        if (slot.region->regionType() != Score::Region::RecordLoop || slot.recordLoop == nullptr
            || slot.recordLoop->locked.load())
            continue;
        const auto span = slot.region->time();
        const double B = span.begin, E = span.end, M = block.lookAhead;
        // An event just before a wrap belongs to the pass after it: it goes to
        // that pass's start, shifted back by the wrap.
        double time;
        if (transport_.cycleEnabled.load() && cycleEnd - M <= t && t < cycleEnd && B - M < cycleStart)
            time = std::max(t - (cycleEnd - cycleStart), B) - B;
        else if (B - M <= t && t < E - M)
            time = std::max(t, B) - B;
        else if (jumpAt - M <= t && t < jumpAt && B - M < jumpTarget)
            time = std::max(t - (jumpAt - jumpTarget), B) - B;
        else
            continue;
        const auto take = std::dynamic_pointer_cast<Clip>(slot.recordLoop->current_take());
        if (take == nullptr || take->take < transport_.nextTake.load())
            continue;
        const Message& m = event.message;
        if (isPedal(m))
            sustain_ = m.data2() > 63;
        if (m.is_note_on())
        {
            const int note = m.data1(), channel = m.channel();
            const bool open = std::any_of(openNotes_.begin(), openNotes_.end(), [&](const OpenNote& o) {
                return o.note == note && o.channel == channel && o.take == take;
            });
            if (!open)
                openNotes_.push_back({ note, channel, take, block.clock, time });
        }
        addMessageToSequence_(take, time, m);
        written = true;
    }
    return written;
}

// audio thread
void Looper::otherInput_(const Block& block, bool audition, const event_with_address_t& event, bool& written)
{
    if (block.recording && recordInput_(block, event))
        written = true;
    if (!block.audible)
        return;
    const bool passes = audition ? (!block.recording || written || processor_.derived.load()) : written;
    if (!passes)
        return;
    if (event.message.is_note_on())
        playNoteOn_(block.b, NoteSource { event.address }, event.message);
    else
        output_.insert({ block.b, event.message });
}

// audio thread
void Looper::noteOffInput_(const Block& block, const event_with_address_t& event)
{
    const Message& m = event.message;
    const int note = m.data1(), channel = m.channel();
    for (auto& held : heldNotes_)
        if (held.note == note && held.channel == channel)
        {
            bool first = true;
            held.remove_if([&](const NoteSource& source) {
                if (retrigger_)
                    return true;
                const auto* address = std::get_if<input_address_t>(&source);
                if (first && address != nullptr && *address == event.address)
                {
                    first = false;
                    return true;
                }
                return false;
            });
            break;
        }
    for (auto it = openNotes_.begin(); it != openNotes_.end();)
    {
        if (it->note == note && it->channel == channel)
        {
            addMessageToSequence_(it->take, it->onset + (block.clock - it->clockAtOn), m);
            // Erasing leaves the take to be released here; the supply frees it on the main thread.
            supply_.retire(std::move(it->take));
            it = openNotes_.erase(it);
        }
        else
            ++it;
    }
}

// audio thread
bool Looper::sourceReleased_(const Block& block, const NoteSource& source) const
{
    if (const auto* address = std::get_if<input_address_t>(&source))
    {
        if (const auto* input = std::get_if<channel_input_t>(address))
        {
            const Application::Document* song = track_.document();
            if (song == nullptr)
                return true;
            const auto& tracks = song->engine.sequencer.blockTracks();
            return std::none_of(tracks.begin(), tracks.end(), [&](const Audio::Track* t) { return t->audio_id() == input->track; });
        }
        const auto& hardware = std::get<hardware_input_t>(*address);
        const Application::Document* song = track_.document();
        if (song == nullptr)
            return true;
        const auto& inputs = song->patchbay.midiInputs;
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (inputs.at(i) != nullptr && inputs.at(i)->inlineName == hardware)
                return false;
        return true;
    }
    const auto& played = std::get<playback_pressed_note>(source);
    if (block.state == Audio::TransportState::Stopped && lastState_ != Audio::TransportState::Stopped)
        return true;
    const auto loop = played.loop.lock();
    const auto take = played.take.lock();
    if (loop == nullptr || (loop != slots_[0].region && loop != slots_[1].region))
        return true;
    if (take == nullptr || (take != slots_[0].take && take != slots_[1].take))
        return true;
    return played.end < block.clock + std::abs(block.e - block.b);
}

// audio thread
void Looper::playNoteOffs_(const Block& block)
{
    for (auto& held : heldNotes_)
        held.remove_if([&](const NoteSource& source) { return sourceReleased_(block, source); });
    for (auto it = heldNotes_.begin(); it != heldNotes_.end();)
    {
        if (it->count == 0)
        {
            output_.insert({ block.b, note_off(it->note, it->channel) });
            it = heldNotes_.erase(it);
        }
        else
            ++it;
    }
}

// audio thread
void Looper::playNoteOn_(double time, const NoteSource& source, const Message& message)
{
    const int note = message.data1(), channel = message.channel();
    for (auto& held : heldNotes_)
        if (held.note == note && held.channel == channel)
        {
            held.add(source);
            if (retrigger_)
            {
                output_.insert({ time, note_off(note, channel) });
                output_.insert({ time, message });
            }
            return;
        }
    HeldNote held;
    held.note = note;
    held.channel = channel;
    held.add(source);
    heldNotes_.push_back(std::move(held));
    output_.insert({ time, message });
}

// audio thread
void Looper::addMessageToSequence_(const std::shared_ptr<Clip>& take, double time, const Message& message)
{
    if (take == nullptr)
        return;
    // Behind events already waiting, so that equal times keep their order.
    if (pendingCount_ == 0 && take->try_insert_live({ time, message }))
        return;
    if (pendingCount_ == pending_.size())
    {
        lostEvents.store(true);
        return;
    }
    pending_[(pendingFirst_ + pendingCount_) % pending_.size()] = { take, { time, message } };
    ++pendingCount_;
}

// audio thread
void Looper::flushPending_()
{
    while (pendingCount_ > 0)
    {
        PendingEvent& next = pending_[pendingFirst_];
        if (!next.take->try_insert_live(std::move(next.event)))
            return;
        // The take may have been let go of meanwhile: it is freed on the main thread.
        supply_.retire(std::move(next.take));
        next.take = nullptr;
        pendingFirst_ = (pendingFirst_ + 1) % pending_.size();
        --pendingCount_;
    }
}

// audio thread
void Looper::resets_(double at)
{
    for (int c = 1; c <= channels; ++c)
        for (const int controller : { 123, 120, 121 })
            output_.insert({ at, control_change(controller, 0, c) });
}

// audio thread
void Looper::stop_(const Block& block)
{
    if (lastState_ == Audio::TransportState::Stopped)
        return;
    if (sustain_)
        resets_(block.b);
    panicLoop.exchange(nullptr);
}

// audio thread
void Looper::playSlots_(const Block& block)
{
    const double sample = block.bpm / 60.0 / block.rate;
    for (const auto& slot : slots_)
    {
        const auto region = std::dynamic_pointer_cast<Score::Loop>(slot.region);
        if (region == nullptr)
            continue;
        const auto span = region->time();
        const double B = span.begin, E = span.end;
        retrigger_ = region->retrigger.load();

        const int value = region->CCOrPgmValue.load();
        if (value >= 0 && block.b <= B && B < block.e && track_.trackType() == Audio::Track::midi)
            for (int c = 1; c <= channels; ++c)
            {
                if (value <= 127)
                    output_.insert({ B, control_change(value, 127, c) });
                else if (value <= 255)
                    output_.insert({ B, Message::inline_message(static_cast<std::uint8_t>(0xC0 + c - 1),
                                                                static_cast<std::uint8_t>(value - 128)) });
            }

        const bool record = region->regionType() == Score::Region::RecordLoop;
        const bool sounds = !record || block.state == Audio::TransportState::Playing
            || (block.state == Audio::TransportState::Recording && (region.get() == panicLoop.load() || region->locked.load()));
        if (slot.take == nullptr)
            continue;
        if (block.b <= E && E < block.e && sustain_)
            resets_(E - sample);
        if (!sounds || slot.recordLoop == nullptr)
            continue;

        if (region.get() == panicLoop.load())
        {
            if (auto panicTake = region->panic_take(); panicTake != nullptr && panicTake != region->current_take())
                supply_.retire(region->record_take(std::move(panicTake)));
            if (E <= block.e)
                panicLoop.exchange(nullptr);
        }

        const double length = std::abs(slot.recordLoop->time().length());
        if (!(length > 0.0))
            continue;
        double offset = region->play_offset();
        if (!record)
            offset += slot.recordLoop->play_offset();
        const double p0 = std::fmod(block.b + offset - B, length);
        const double p1 = std::fmod(offset + std::min(E, block.e) - B, length);
        if (p0 == p1 || !block.audible)
            continue;
        slot.take->read_events_live([&](const EventSequence& events) {
            if (p0 < p1)
                scan_(block, slot, *region, events, length, p0, p1, block.clock, block.b);
            else
            {
                scan_(block, slot, *region, events, length, p0, length, block.clock, block.b);
                if (p1 > 0.0)
                    scan_(block, slot, *region, events, length, 0.0, p1, block.clock + (length - p0), block.b + (length - p0));
            }
        });
    }
}

// audio thread
void Looper::scan_(const Block& block, const LoopSlot& slot, const Score::Loop& region, const EventSequence& events,
                   double length, double s, double f, double clock, double base)
{
    (void)block;
    const int semitones = region.pitchChgSemis.load();
    const Score::MetricValue quantize = track_.quantizeValue.load();
    const Application::Document* song = track_.document();
    const double T = song != nullptr ? song->denominator.load() : 4.0;
    const float amount = amount_.load();
    for (std::size_t k = 0; k < events.size(); ++k)
    {
        const double r = events[k].time;
        const Message& m = events[k].message;
        if (m.is_note_on())
        {
            const int n = std::clamp(m.data1() + semitones, 0, 127);
            double q = r;
            if (!quantize.is_off() && quantize.numerator >= 0 && quantize.denominator > 0)
            {
                const double g = quantize.numerator * 4.0 / quantize.denominator * (T / 4.0);
                q = (1.0 - amount) * r + amount * std::round(r / g) * g;
            }
            if (std::abs(q - length) < nearEnd)
                continue;
            if (!(s <= q && q < f))
            {
                if (r > s && q < s && s - q < nearEnd)
                    q = s;
                else
                    continue;
            }
            double w = q + unheldLength * length;
            for (std::size_t j = k + 1; j < events.size(); ++j)
            {
                const Message& later = events[j].message;
                if (isInlineNoteOnOrOff(later) && later.channel() == m.channel() && later.data1() + semitones == n)
                {
                    w = events[j].time;
                    break;
                }
            }
            const NoteSource source { playback_pressed_note { slot.region, slot.take, clock + (w - r) } };
            playNoteOn_(q - s + base, source, note_on(n, m.channel(), m.data2()));
        }
        else if (m.is_note_off())
            continue;
        else if (s <= r && r < f)
        {
            // Any pedal-up ends the pedal, played or recorded, so the resets stop when the pedal does.
            if (isPedal(m))
                sustain_ = m.data1() == 64 ? m.data2() > 63 : m.data2() >= 64;
            output_.insert({ r - s + base, m });
        }
    }
}

} // namespace Midi
