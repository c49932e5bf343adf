#include "audio/transport.h"

#include "model/xml_names.h"

#include "application/document.h"
#include "audio/transport_host.h"
#include "model/fatal.h"
#include "model/guid.h"
#include "model/realtime_thread.h"
#include "model/stereo_pool.h"
#include "model/tempo.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Audio {

namespace names = Utility::xml_names;

Transport::PlayHead Transport::playHead;

namespace {

constexpr const char* transportName = "transport";

/// The parent an element names, as the object base resolves it: "root" is none.
Application::Object* parentNamedBy(const juce::XmlElement* element)
{
    const auto text = Utility::read_text(*element, names::parent);
    return text == "root" ? nullptr : Application::Object::forId(text);
}

/// Sample positions beyond this are no positions of a song (2^62).
constexpr double samplePositionLimit = 4.611686018427387904e18;

} // namespace

double Transport::samplesToBeats(std::int64_t samples, double bpm) noexcept
{
    return static_cast<double>(samples) * bpm / 60.0 / defSampleRate.load();
}

std::optional<std::int64_t> Transport::beatsToSamples(double beats, double bpm) noexcept
{
    const double samples = std::round(beats * 60.0 * defSampleRate.load() / bpm);
    if (!std::isfinite(samples) || std::abs(samples) > samplePositionLimit)
        return std::nullopt;
    return static_cast<std::int64_t>(samples);
}

Transport::Transport(Application::Document* song, TransportHost& host)
    : Object(genRandomId(), transportName, song), host_(host)
{
    if (const double rate = host_.currentDeviceSampleRate(); rate > 0.0 && std::isfinite(rate))
        defSampleRate.store(rate);
    attachToEngine_();
}

Transport::Transport(const juce::XmlElement* element, TransportHost& host)
    : Object(Application::objectId(element), transportName, parentNamedBy(element)), host_(host)
{
    // A song without a usable tempo plays at 120, so that no conversion divides by zero.
    bpm.store(Score::sanitize_tempo(Utility::read_double(*element, names::bpm, Score::defaultTempo)));
    bpmSnapshot.store(bpm.load());
    const double beats = Utility::read_double(*element, names::position, 0.0);
    position.store(beatsToSamples(beats, bpm.load()).value_or(0));
    nextTake.store(Utility::read_int(*element, names::nextTake, 0));
    attachToEngine_();
}

void Transport::attachToEngine_()
{
    const auto node = host_.addTransportProcessor(*this);
    processorNodeId = node.nodeId;
    processor = node.processor;
    hasProcessorNode_ = true;
    host_.currentTransport().exchange(this);
    // The previous owner keeps playing until it is told otherwise.
    playHead.owner.exchange(this);
}

Transport::~Transport()
{
    // Under the callback's lock no block is running, so nothing reads this
    // transport once the lock is released. The play head may belong to this
    // transport even when another one is current, so both are checked.
    host_.withCallbackLock([this] {
        Transport* self = this;
        host_.currentTransport().compare_exchange_strong(self, nullptr);
        self = this;
        playHead.owner.compare_exchange_strong(self, nullptr);
    });
    if (hasProcessorNode_)
        host_.removeTransportProcessor(processorNodeId);
}

Application::Document* Transport::song() const noexcept
{
    return dynamic_cast<Application::Document*>(parent());
}

std::unique_ptr<juce::XmlElement> Transport::write() const
{
    auto element = Object::write();
    Utility::write_double(*element, names::bpm, bpm.load());
    Utility::write_double(*element, names::position, positionInBeats());
    element->setAttribute(names::nextTake, nextTake.load());
    return element;
}

std::string Transport::destinationKey(const juce::AudioProcessor*) const
{
    return qv::guid::toString(id());
}

juce::AudioProcessor* Transport::destinationProcessor(const std::string&)
{
    return processor;
}

bool Transport::postCommand(TransportCommand kind)
{
    return postCommand(kind, std::int64_t { 0 });
}

bool Transport::postCommand(TransportCommand kind, double payload)
{
    return postCommand(kind, std::bit_cast<std::int64_t>(payload));
}

bool Transport::postCommand(TransportCommand kind, std::int64_t payload)
{
    // Recording takes chunks from the pool as it goes; grow the pool now,
    // where that is allowed, rather than in the audio callback.
    if (kind == TransportCommand::Record && !Utility::isRealtimeThread())
        host_.stereoPool().reserveMemory();
    return commandRing_.push(TransportCommandSlot { kind, std::bit_cast<std::uint64_t>(payload) });
}

bool Transport::positionBeats(double beats)
{
    if (const Application::Document* document = song())
    {
        beats = std::max(beats, document->startBeats.load());
        beats = std::min(beats, document->endBeats.load());
    }
    return postCommand(TransportCommand::SetPositionBeats, beats);
}

void Transport::processCommands(int blockFrames)
{
    const double tempoBefore = bpm.load();
    const std::int64_t positionBefore = position.load();
    const std::int32_t moves = positionChangeCount.load();
    if (heldTempo_ > 0.0)
        setTempo_(std::exchange(heldTempo_, 0.0));
    commandRing_.drain([this](const TransportCommandSlot& command) { consume_(command); });
    const double tempo = bpm.load();
    // Only a change of tempo alone is held: a move of the play head goes with it.
    const bool hold = blockFrames > 0 && tempo != tempoBefore && positionChangeCount.load() == moves
        && heldBlocks_ < 2 && state.load() != TransportState::Stopped && cycleEnabled.load()
        && (wraps_(tempoBefore, positionBefore, blockFrames) || wraps_(tempo, position.load(), blockFrames));
    if (!hold)
    {
        heldBlocks_ = 0;
        return;
    }
    heldTempo_ = tempo;
    ++heldBlocks_;
    bpm.store(tempoBefore);
    position.store(positionBefore);
}

bool Transport::wraps_(double tempo, std::int64_t from, int frames) const
{
    // As the sequencer finds the wrap block.
    const double rate = defSampleRate.load();
    const double end = cycleEnd.load();
    const double b0 = tempo / 60.0 * static_cast<double>(from) / rate;
    const double b1 = tempo / 60.0 * static_cast<double>(from + frames) / rate;
    return b0 < end && end <= b1;
}

void Transport::setTempo_(double tempo)
{
    // The beat position stays where it is.
    position.store(static_cast<std::int64_t>(std::trunc(bpm.load() * static_cast<double>(position.load()) / tempo)));
    bpm.store(tempo);
}

void Transport::consume_(const TransportCommandSlot& command)
{
    switch (command.kind)
    {
    case TransportCommand::Stop:
        if (state.load() != TransportState::Stopped)
            stop();
        return;
    case TransportCommand::Play:
        if (state.load() != TransportState::Playing)
            play();
        return;
    case TransportCommand::Record:
        if (state.load() != TransportState::Recording)
            record();
        return;
    case TransportCommand::SetTempo:
    {
        setTempo_(Score::sanitize_tempo(command.payloadDouble()));
        return;
    }
    case TransportCommand::SetPositionSamples:
        position.store(command.payloadInt());
        break;
    case TransportCommand::SetPositionBeats:
    {
        const auto samples = beatsToSamples(command.payloadDouble(), bpm.load());
        if (!samples)
            return; // not a position of any song: nothing moves
        position.store(*samples);
        break;
    }
    default:
        Utility::fatal("unknown transport command");
    }
    positionChangeCount.fetch_add(1);
    if (state.load() == TransportState::Recording)
        nextTake.fetch_add(1);
}

void Transport::stop()
{
    acquirePlayHead_();
    positionChangeCount.store(0);
    state.store(TransportState::Stopped);
}

void Transport::play()
{
    acquirePlayHead_();
    state.store(TransportState::Playing);
}

void Transport::record()
{
    acquirePlayHead_();
    nextTake.fetch_add(1);
    state.store(TransportState::Recording);
    // On the audio thread the pool does not grow (postCommand grew it ahead).
    host_.stereoPool().reserveMemory();
}

void Transport::acquirePlayHead_()
{
    Transport* previous = playHead.owner.load();
    if (previous == this)
        return;
    if (previous != nullptr && previous->state.load() != TransportState::Stopped)
    {
        previous->positionChangeCount.store(0);
        previous->state.store(TransportState::Stopped);
    }
    playHead.owner.exchange(this);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Transport::PlayHead::getPosition() const
{
    PositionInfo info;
    info.setEditOriginTime(0.0);
    const Transport* t = owner.load();
    if (t == nullptr)
    {
        info.setBpm(Score::defaultTempo);
        info.setTimeSignature(TimeSignature { 4, 4 });
        info.setTimeInSamples(0);
        info.setTimeInSeconds(0.0);
        info.setPpqPosition(0.0);
        info.setPpqPositionOfLastBarStart(0.0);
        info.setLoopPoints(LoopPoints { 0.0, 0.0 });
        return info;
    }

    const Application::Document* document = t->song();
    const double rate = defSampleRate.load();
    const std::int64_t samples = t->position.load();
    info.setBpm(t->bpmSnapshot.load(std::memory_order_relaxed));
    if (document != nullptr)
        info.setTimeSignature(TimeSignature { document->numerator.load(), document->denominator.load() });
    else
        info.setTimeSignature(TimeSignature { 4, 4 });
    info.setTimeInSamples(samples);
    info.setTimeInSeconds(static_cast<double>(samples) / rate);
    const double ppq = static_cast<double>(samples) / 60.0 * t->bpm.load() / rate;
    info.setPpqPosition(ppq);
    // Bars of four beats whatever the song's time signature.
    info.setPpqPositionOfLastBarStart(std::trunc(ppq * 0.25) * 4.0);
    const auto snapshot = t->stateSnapshot.load(std::memory_order_relaxed);
    info.setIsPlaying(snapshot == TransportState::Playing || snapshot == TransportState::Recording);
    info.setIsRecording(snapshot == TransportState::Recording);
    const bool cycling = t->cycleEnabled.load();
    info.setIsLooping(cycling);
    if (cycling)
        info.setLoopPoints(LoopPoints { t->cycleStart.load(), t->cycleEnd.load() });
    else if (document != nullptr)
        info.setLoopPoints(LoopPoints { document->startBeats.load(), document->endBeats.load() });
    else
        info.setLoopPoints(LoopPoints { 0.0, 0.0 });
    return info;
}

} // namespace Audio
