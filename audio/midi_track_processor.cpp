#include "audio/midi_track_processor.h"

#include "application/document.h"
#include "audio/looper.h"
#include "audio/note_repeat_effect.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "base/repeating_timer.h"
#include "model/xml_values.h"

namespace Audio {

namespace {

constexpr auto supplyPeriod = std::chrono::milliseconds(100);
constexpr const char* stateTag = "MidiTrackProcessorState";

std::vector<std::unique_ptr<Midi::Effect>> effectsFor(TrackProcessor& processor)
{
    std::vector<std::unique_ptr<Midi::Effect>> effects;
    effects.push_back(std::make_unique<Midi::Looper>(processor));
    effects.push_back(std::make_unique<Midi::NoteRepeat>(processor.track(), processor.transport()));
    return effects;
}

/// One of the effects' parameters, as the parameter list offers it.
class EffectParam final : public juce::AudioProcessorParameter
{
public:
    EffectParam(Midi::EffectChain& chain, int index) : chain_(chain), index_(index) {}

    float getValue() const override { return chain_.parameter(index_); }
    void setValue(float value) override { chain_.setParameter(index_, value); }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName(int) const override { return chain_.paramNames()[static_cast<std::size_t>(index_)]; }
    juce::String getLabel() const override { return {}; }
    juce::String getText(float, int) const override { return chain_.paramString(index_); }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }

private:
    Midi::EffectChain& chain_;
    int index_;
};

} // namespace

MidiTrackProcessor::MidiTrackProcessor(Transport& transport, Track& track)
    : TrackProcessor(transport, track), chain_(effectsFor(*this))
{
    for (std::size_t i = 0; i < slots_.size(); ++i)
        slots_[i].sequence.store(static_cast<std::int64_t>(i));
    for (int i = 0; i < static_cast<int>(chain_.paramNames().size()); ++i)
        addParameter(new EffectParam(chain_, i));
    if (ns::is_main_thread())
        supplyTimer_ = std::make_unique<ns::scoped_repeating_timer>(ns::async_repeating(supplyPeriod, [this] { prepareTakes(); }));
}

MidiTrackProcessor::~MidiTrackProcessor() = default;

Midi::Looper& MidiTrackProcessor::looper() const
{
    return dynamic_cast<Midi::Looper&>(chain_.effect(0));
}

void MidiTrackProcessor::prepareTakes()
{
    // Once its channel is gone the processor only waits in the graph for the
    // next rebuild; its track, which the looper reads, may be gone already.
    if (detached.load())
        return;
    looper().prepareTakes();
}

void MidiTrackProcessor::getStateInformation(juce::MemoryBlock& block)
{
    juce::XmlElement state(stateTag);
    for (int i = 0; i < static_cast<int>(chain_.paramNames().size()); ++i)
        state.setAttribute(juce::String(i), static_cast<double>(chain_.parameter(i)));
    copyXmlToBinary(state, block);
}

void MidiTrackProcessor::setStateInformation(const void* data, int size)
{
    const auto state = Utility::xml_from_binary(data, static_cast<std::size_t>(std::max(size, 0)));
    if (state == nullptr || !state->getTagName().equalsIgnoreCase(stateTag))
        return;
    for (int i = 0; i < static_cast<int>(chain_.paramNames().size()); ++i)
        chain_.setParameter(i, static_cast<float>(state->getDoubleAttribute(juce::String(i), 0.0)));
}

std::unique_ptr<TrackProcessor> MidiTrackProcessor::clone(Transport& transport, Track& track) const
{
    return std::make_unique<MidiTrackProcessor>(transport, track);
}

// audio thread
void MidiTrackProcessor::panic(Score::Loop& loop)
{
    looper().panicLoop.exchange(&loop);
}

bool MidiTrackProcessor::push(const Midi::Message& message)
{
    if (message.is_heap())
        return false;
    std::int64_t position = reserved_.load();
    for (;;)
    {
        Slot& slot = slots_[static_cast<std::size_t>(position) % queueSlots];
        const std::int64_t sequence = slot.sequence.load(std::memory_order_acquire);
        if (sequence == position)
        {
            if (reserved_.compare_exchange_weak(position, position + 1))
            {
                slot.message = message;
                slot.sequence.store(position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (sequence < position)
            return false; // full: the audio thread has not read this slot's last message yet
        else
            position = reserved_.load();
    }
}

// audio thread
void MidiTrackProcessor::processBlock_(double beginBeat, double endBeat, double, juce::AudioBuffer<float>& audio,
                                       juce::MidiBuffer& midi)
{
    const Application::Document* song = track_.document();
    const bool audible = song != nullptr && song->attached.load() && (derived.load() || audition.load());
    if (!audio.hasBeenCleared())
        audio.clear();
    // Queued messages join the block's input, so that the looper records and passes them like live input.
    for (;;)
    {
        Slot& slot = slots_[static_cast<std::size_t>(read_) % queueSlots];
        if (slot.sequence.load(std::memory_order_acquire) != read_ + 1)
            break;
        if (inputEvents.size() < inputEvents.capacity())
            inputEvents.push_back({ Midi::channel_input_t { track_.audio_id() }, 0, slot.message });
        slot.sequence.store(read_ + static_cast<std::int64_t>(queueSlots), std::memory_order_release);
        ++read_;
    }
    chain_.processBlock(audible, { beginBeat, endBeat }, midi);
}

} // namespace Audio
