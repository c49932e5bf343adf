#include "audio/automation_track_processor.h"

#include "application/document.h"
#include "audio/context.h"
#include "audio/patchbay.h"
#include "audio/sequencer.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "model/automation_region.h"
#include "model/guid.h"
#include "model/object_type.h"
#include "model/xml_values.h"

#include <cmath>
#include <cstring>

namespace Audio {

namespace {

constexpr const char* stateTag = "AutomationTrackProcessorState";
// The names of the state's filter, one spelling for its writer and its reader.
constexpr const char* filterTag = "filter";
constexpr const char* filterEntryTag = "filterEntry";
constexpr const char* terminalNameAttribute = "terminalName";
constexpr const char* terminalIdAttribute = "terminalId";
constexpr const char* messageAttribute = "message";
constexpr std::size_t reservedReverts = 8;
constexpr std::size_t reservedPending = 64;
constexpr float toggleTolerance = 0.001f;
constexpr float toggledOn = 3.0517578125e-05f;
constexpr float perStep = 0.007874016f;

enum TransportParameter : int { tempo = 0, panicParameter = 1, position = 2, play = 3, record = 4, timeSignature = 5, metronome = 6 };

std::int32_t messageWord(const Midi::Message& message)
{
    std::uint8_t bytes[4] = { message.byte(0), message.byte(1), message.byte(2), static_cast<std::uint8_t>(message.size()) };
    std::int32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

Midi::Message messageFromWord(std::int32_t word)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    const std::size_t size = bytes[3] <= 3 ? bytes[3] : 3;
    return Midi::Message::inline_message(bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0);
}

bool isMidiInput(const Patchbay& patchbay, const Terminal* terminal)
{
    for (std::size_t i = 0; i < patchbay.midiInputs.size(); ++i)
        if (patchbay.midiInputs.at(i) == terminal)
            return true;
    return false;
}

} // namespace

void set_parameter(juce::AudioProcessor& processor, int arg, float value)
{
    const auto& parameters = processor.getParameters();
    if (arg >= 0 && arg < parameters.size() && std::isfinite(value))
        parameters[arg]->setValue(value);
}

float get_parameter(const juce::AudioProcessor& processor, int arg)
{
    const auto& parameters = processor.getParameters();
    return arg >= 0 && arg < parameters.size() ? parameters[arg]->getValue() : 0.0f;
}

AutomationTrackProcessor::AutomationTrackProcessor(Transport& transport, Track& track) : TrackProcessor(transport, track)
{
    revertList_.reserve(reservedReverts);
    pending_.reserve(reservedPending);
    captured_.reserve(reservedEvents);
}

std::unique_ptr<TrackProcessor> AutomationTrackProcessor::clone(Transport& transport, Track& track) const
{
    return std::make_unique<AutomationTrackProcessor>(transport, track);
}

bool AutomationTrackProcessor::commandTrack_() const
{
    return track_.trackType() == Track::command;
}

bool AutomationTrackProcessor::isTransport_(const Score::Automation::Destination& d, int arg) const
{
    return d.type == Score::Automation::Destination::Parameter && d.processor != nullptr
        && d.processor == transport_.processor && d.arg == arg;
}

double AutomationTrackProcessor::beatsPerBar_() const
{
    const Application::Document* song = track_.document();
    const double numerator = song != nullptr ? song->numerator.load() : 4.0;
    const int denominator = song != nullptr ? song->denominator.load() : 4;
    return denominator == 4 ? numerator : numerator / 2.0;
}

void AutomationTrackProcessor::scheduleJump_(float bar, double at)
{
    transport_.jumpTarget.store((bar - 1.0) * beatsPerBar_());
    transport_.jumpAt.store(at);
}

// audio thread
void AutomationTrackProcessor::fireCommand_(const Score::Automation::Destination& d)
{
    if (d.processor == nullptr)
        return;
    if (d.type == Score::Automation::Destination::Program)
    {
        d.processor->setCurrentProgram(d.arg);
        return;
    }
    if (std::abs(d.value - toggle) > toggleTolerance)
        set_parameter(*d.processor, d.arg, d.value);
    else if (!isTransport_(d, position))
        set_parameter(*d.processor, d.arg, get_parameter(*d.processor, d.arg) > toggledOn ? 0.0f : 1.0f);
}

// audio thread
void AutomationTrackProcessor::triggerDestinations_(Score::Automation::Region& region, float value)
{
    const bool recording = transport_.state.load() == TransportState::Recording;
    const double end = region.time().end;
    region.with_destinations([&](std::vector<Score::Automation::Destination>& destinations) {
        for (const auto& d : destinations)
        {
            if (d.processor == nullptr)
                continue;
            if (!commandTrack_())
            {
                if (d.type == Score::Automation::Destination::Program)
                    d.processor->setCurrentProgram(d.arg);
                else if (!(recording && isTransport_(d, tempo)))
                    set_parameter(*d.processor, d.arg, value);
            }
            else if (isTransport_(d, position))
                // Position from a command track is the one-shot jump, never a jump every block.
                scheduleJump_(d.value, end);
            else
                fireCommand_(d);
        }
    });
}

// audio thread
void AutomationTrackProcessor::saveForRevert_(Score::Automation::Region& region)
{
    const double begin = region.time().begin;
    const Application::Document* song = track_.document();
    const double perBar = (song != nullptr && song->denominator.load() != 4 ? 2.0 : 1.0);
    const double numerator = song != nullptr ? song->numerator.load() : 4.0;
    region.with_destinations([&](std::vector<Score::Automation::Destination>& destinations) {
        revertList_.clear();
        for (const auto& d : destinations)
        {
            auto saved = d;
            saved.min = 0.0f;
            saved.max = 1.0f;
            if (d.processor == nullptr)
                saved.value = 0.0f;
            else if (d.type == Score::Automation::Destination::Program)
                saved.value = static_cast<float>(d.processor->getCurrentProgram());
            else if (isTransport_(d, position))
                saved.value = static_cast<float>(begin * perBar / numerator + 1.0);
            else
                saved.value = get_parameter(*d.processor, d.arg);
            revertList_.push_back(saved);
        }
    });
}

// audio thread
void AutomationTrackProcessor::capture_(Score::Automation::Region& region, const std::shared_ptr<Score::Region>& shared,
                                        double b)
{
    std::lock_guard lock(filterMutex_);
    const Captured* match = nullptr;
    for (auto it = captured_.rbegin(); it != captured_.rend() && match == nullptr; ++it)
    {
        const Midi::Message& m = it->message;
        if (commandTrack_() && !m.is_heap() && (m.is_note_off() || ((m.status() & 0xF0) == 0xB0 && m.data2() == 0)))
            continue;
        for (const auto& entry : filter_)
        {
            const auto* terminal = std::get_if<Terminal*>(&entry.terminal);
            if (terminal != nullptr && *terminal == it->terminal && entry.message.byte(0) == m.byte(0)
                && entry.message.byte(1) == m.byte(1))
            {
                match = &*it;
                break;
            }
        }
    }
    if (match == nullptr)
        return;
    const std::int32_t when = region.triggerTime.load();
    if (commandTrack_() && when != now)
    {
        for (const auto& p : pending_)
            if (p.region.get() == &region)
                return;
        double t = b;
        switch (when)
        {
        case bar: t = std::ceil(b / 4.0) * 4.0; break;
        case halfBar: t = std::ceil(b / 2.0) * 2.0; break;
        case beat: t = std::ceil(b); break;
        case halfBeat: t = std::ceil(2.0 * b) / 2.0; break;
        case regionEnd: t = region.time().end; break;
        default: break;
        }
        region.with_destinations([&](std::vector<Score::Automation::Destination>& destinations) {
            for (const auto& d : destinations)
                pending_.push_back({ shared, t, d });
        });
        return;
    }
    const bool recording = transport_.state.load() == TransportState::Recording;
    const Midi::Message& m = match->message;
    const std::uint8_t kind = m.status() & 0xF0;
    const float a = !m.is_heap() && (kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0) ? m.data2() * perStep : 1.0f;
    region.with_destinations([&](std::vector<Score::Automation::Destination>& destinations) {
        for (const auto& d : destinations)
        {
            if (d.processor == nullptr)
                continue;
            if (d.type == Score::Automation::Destination::Program)
                d.processor->setCurrentProgram(d.arg);
            else if (recording && isTransport_(d, tempo))
                continue;
            else if (commandTrack_())
            {
                if (isTransport_(d, position))
                    scheduleJump_(d.value, region.time().end);
                else
                    fireCommand_(d);
            }
            else
                set_parameter(*d.processor, d.arg, (1.0f - a) * d.min + a * d.max);
        }
    });
}

// audio thread
bool AutomationTrackProcessor::runPending_(double x)
{
    bool jumped = false;
    // Every trigger due before the end of the next block fires, so that one
    // scheduled on a grid point the block already passed is never lost.
    for (auto it = pending_.begin(); it != pending_.end();)
    {
        if (it->beat >= x)
        {
            ++it;
            continue;
        }
        if (isTransport_(it->destination, position))
        {
            scheduleJump_(it->destination.value, it->region->time().end);
            jumped = true;
        }
        else
            fireCommand_(it->destination);
        it = pending_.erase(it);
    }
    return jumped;
}

// audio thread
void AutomationTrackProcessor::revert_(const Score::Automation::Region& region)
{
    for (const auto& d : revertList_)
    {
        if (d.processor == nullptr)
            continue;
        if (d.type == Score::Automation::Destination::Program)
            d.processor->setCurrentProgram(static_cast<int>(d.value));
        else if (isTransport_(d, position))
            scheduleJump_(d.value, region.time().end);
        else if (isTransport_(d, panicParameter) && d.object == track_.document())
            continue;
        else
            set_parameter(*d.processor, d.arg, d.value);
    }
    revertList_.clear();
}

// audio thread
void AutomationTrackProcessor::processBlock_(double b, double e, double, juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    midi.clear();
    const Application::Document* song = track_.document();
    if (song == nullptr || !song->engine.sequencer.secondPass)
        return;
    const TransportState S = transport_.stateSnapshot.load();
    if ((S == TransportState::Stopped) != (lastRegionState_ == TransportState::Stopped))
        pending_.clear();
    const std::int32_t C = transport_.positionChangeCount.load();

    Score::RegionSequence::Locker locker(track_.regions);
    const auto& regions = locker.elements();
    const auto found = std::find_if(regions.begin(), regions.end(), [&](const auto& r) { return r->time().end > b; });
    if (found == regions.end() || (*found)->time().begin >= e)
        return;
    const std::shared_ptr<Score::Region> shared = *found;
    auto* region = dynamic_cast<Score::Automation::Region*>(shared.get());
    if (region == nullptr)
        return;
    const auto span = region->time();

    const bool entered = (b <= span.begin && span.begin < e)
        || (S != TransportState::Stopped && lastRegionState_ == TransportState::Stopped) || C != lastPositionChangeCount_;
    if (entered || region != reverted_)
        reverted_ = nullptr;
    if (entered && region->revertDestOnExit.load())
        saveForRevert_(*region);

    captured_.clear();
    {
        std::lock_guard lock(filterMutex_);
        for (const auto& entry : filter_)
            if (const auto* terminal = std::get_if<Terminal*>(&entry.terminal);
                terminal != nullptr && isMidiInput(song->patchbay, *terminal))
                for (const auto& event : (*terminal)->events)
                    if (captured_.size() < captured_.capacity())
                        captured_.push_back({ *terminal, event.message });
    }
    const double x = e + std::abs(e - b);
    if (region->regionType() == Score::Region::AutomationCapture)
        capture_(*region, shared, b);
    else if (region->regionType() == Score::Region::AutomationScript)
    {
        bool starts = false;
        region->with_destinations([&](std::vector<Score::Automation::Destination>& destinations) {
            if (!destinations.empty())
                for (const int arg : { play, record, timeSignature, metronome })
                    starts = starts || isTransport_(destinations.front(), arg);
        });
        // A reverted region stays reverted, even when the revert made the
        // next block shorter (a tempo put back) so that it still lies inside.
        if ((S != TransportState::Stopped || starts) && region != reverted_)
        {
            if (!commandTrack_())
            {
                if (span.begin <= e && e < span.end)
                    if (const auto value = region->value_at(std::max(0.0, b - span.begin)); value && std::isfinite(*value))
                        triggerDestinations_(*region, std::clamp(*value, 0.0f, 1.0f));
            }
            else if (span.begin <= x && x < span.end)
                triggerDestinations_(*region, 1.0f);
        }
    }
    const bool jumped = runPending_(x);

    if (!jumped && e <= span.end && span.end < x && region->revertDestOnExit.load() && C == lastPositionChangeCount_)
    {
        revert_(*region);
        reverted_ = region;
    }
    lastPositionChangeCount_ = C;
    lastRegionState_ = S;
    lastRegion_.store(region, std::memory_order_release);
}

void AutomationTrackProcessor::learn(FilterEntry entry)
{
    std::lock_guard lock(filterMutex_);
    filter_.push_back(std::move(entry));
}

bool AutomationTrackProcessor::learn_unless_known(
    FilterEntry entry, const std::function<bool(const Midi::Message&, const Midi::Message&)>& same)
{
    std::lock_guard lock(filterMutex_);
    for (const auto& known : filter_)
        if (same(known.message, entry.message))
            return false;
    filter_.push_back(std::move(entry));
    return true;
}

void AutomationTrackProcessor::forget(std::size_t index)
{
    std::lock_guard lock(filterMutex_);
    if (index < filter_.size())
        filter_.erase(filter_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<AutomationTrackProcessor::FilterEntry> AutomationTrackProcessor::filter() const
{
    std::lock_guard lock(filterMutex_);
    return filter_;
}

void AutomationTrackProcessor::apply_audio_changes_begin()
{
    std::lock_guard lock(filterMutex_);
    for (auto& entry : filter_)
        if (auto* terminal = std::get_if<Terminal*>(&entry.terminal); terminal != nullptr && *terminal != nullptr)
            entry.terminal = std::string((*terminal)->name());
}

void AutomationTrackProcessor::apply_audio_changes_end()
{
    const Application::Document* song = track_.document();
    if (song == nullptr)
        return;
    std::lock_guard lock(filterMutex_);
    auto& inputs = song->patchbay.midiInputs;
    for (auto& entry : filter_)
        if (const auto* name = std::get_if<std::string>(&entry.terminal))
            for (std::size_t i = 0; i < inputs.size(); ++i)
                if (inputs.at(i) != nullptr && inputs.at(i)->name() == *name)
                {
                    entry.terminal = inputs.at(i);
                    break;
                }
}

void AutomationTrackProcessor::getStateInformation(juce::MemoryBlock& block)
{
    juce::XmlElement state(stateTag);
    auto* filter = state.createNewChildElement(filterTag);
    std::lock_guard lock(filterMutex_);
    for (const auto& entry : filter_)
    {
        auto* element = filter->createNewChildElement(filterEntryTag);
        if (const auto* name = std::get_if<std::string>(&entry.terminal))
            element->setAttribute(terminalNameAttribute, juce::String(*name));
        else if (const Terminal* terminal = std::get<Terminal*>(entry.terminal); terminal != nullptr)
        {
            if (terminal->hwIoIx >= 0)
                element->setAttribute(terminalNameAttribute, juce::String(std::string(terminal->name())));
            element->setAttribute(terminalIdAttribute, juce::String(qv::guid::toString(terminal->id())));
        }
        element->setAttribute(messageAttribute, messageWord(entry.message));
    }
    copyXmlToBinary(state, block);
}

void AutomationTrackProcessor::setStateInformation(const void* data, int size)
{
    const auto state = Utility::xml_from_binary(data, static_cast<std::size_t>(std::max(size, 0)));
    if (state == nullptr || !state->getTagName().equalsIgnoreCase(stateTag))
        return;
    const juce::XmlElement* filter = nullptr;
    for (const auto* child : state->getChildIterator())
        if (child->getTagName().equalsIgnoreCase(filterTag))
        {
            filter = child;
            break;
        }
    if (filter == nullptr)
        return;
    std::lock_guard lock(filterMutex_);
    for (const auto* element : filter->getChildIterator())
    {
        FilterEntry entry { std::string(element->getStringAttribute(terminalNameAttribute).toStdString()),
                            messageFromWord(element->getStringAttribute(messageAttribute).getIntValue()) };
        const auto id = element->getStringAttribute(terminalIdAttribute).toStdString();
        if (!id.empty())
            if (auto* object = Application::Object::forId(id); object != nullptr && object->type() == Application::ObjectType::terminal)
                entry.terminal = static_cast<Terminal*>(object);
        filter_.push_back(std::move(entry));
    }
}

} // namespace Audio
