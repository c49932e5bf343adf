#include "audio/track.h"

#include "model/xml_names.h"

#include "application/document.h"
#include "audio/audio_track_processor.h"
#include "audio/automation_track_processor.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/feed_version.h"
#include "audio/graph_changes.h"
#include "audio/insert.h"
#include "audio/midi_track_processor.h"
#include "audio/mixer.h"
#include "audio/state_blob.h"
#include "audio/track_color.h"
#include "audio/track_processor.h"
#include "model/unheld_release.h"
#include "audio/track_vector.h"
#include "model/guid.h"
#include "model/loop.h"
#include "model/xml_values.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <typeinfo>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

constexpr const char* trackProcessorKey = "trackProcessor";
constexpr const char* channelStripKey = "channelStrip";

bool isValidType(int type)
{
    return type >= Track::audio && type <= Track::control;
}

Track::Type checkedType(int type)
{
    if (!isValidType(type))
        throw std::runtime_error("Unknown track type");
    return static_cast<Track::Type>(type);
}

bool playsMidi(Track::Type type)
{
    return type == Track::instrument || type == Track::midi;
}

/// The song of a track whose parent is the song's track list.
Application::Document& songAbove(const Application::Object* parent)
{
    if (dynamic_cast<const Application::TrackVector*>(parent) == nullptr)
        throw std::bad_cast();
    return dynamic_cast<Application::Document&>(*parent->parent());
}

std::unique_ptr<TrackProcessor> createTrackProcessor(Track::Type type, Transport& transport, Track& track)
{
    switch (type)
    {
    case Track::audio: return std::make_unique<AudioTrackProcessor>(transport, track);
    case Track::instrument:
    case Track::midi: return std::make_unique<MidiTrackProcessor>(transport, track);
    case Track::command:
    case Track::control: return std::make_unique<AutomationTrackProcessor>(transport, track);
    }
    return nullptr;
}

/// The name a copy asks for: without a trailing number ("Bass 2" asks for
/// "Bass"). A name that is nothing but a number ("808") is kept whole, so that
/// its copy is not left without a name.
std::string copyName(const std::string& source)
{
    const auto space = source.rfind(' ');
    if (space == std::string::npos)
        return source;
    try
    {
        (void)boost::lexical_cast<double>(source.substr(space + 1));
    }
    catch (const boost::bad_lexical_cast&)
    {
        return source;
    }
    return source.substr(0, space);
}

const juce::XmlElement& regionsElement(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (child->getStringAttribute(names::name) == names::parts::regions.toString())
            return *child;
    throw std::runtime_error("A track lacks its regions");
}

Application::Object* parentNamedBy(const juce::XmlElement& element)
{
    const auto text = Utility::read_text(element, names::parent);
    return text == "root" ? nullptr : Application::Object::forId(text);
}

/// The terminal a track's input arrives at: the first audio input for audio
/// tracks, the first MIDI input for the others.
const Terminal* inputTerminal(const Channel& channel, Track::Type type)
{
    return type == Track::audio ? channel.audioInputs.at(0) : channel.midiInputs.at(0);
}

bool deepHover(const Track& track, std::vector<const Track*>& visited)
{
    if (const TrackProcessor* processor = track.processor(); processor != nullptr && processor->audition.load())
        return true;
    if (!track.derived())
        return false;
    // Cables between derived tracks may form a cycle; each track is asked once.
    if (std::find(visited.begin(), visited.end(), &track) != visited.end())
        return false;
    visited.push_back(&track);
    const Terminal* input = inputTerminal(*track.channel(), track.trackType());
    for (const Cable* cable : input->cables)
        if (const auto* channel = dynamic_cast<const Channel*>(cable->source->owner()))
            if (const Track* feeding = channel->track.load(); feeding != nullptr && deepHover(*feeding, visited))
                return true;
    return false;
}

std::string stateText(TrackProcessor* processor)
{
    juce::MemoryBlock state;
    if (processor != nullptr)
        processor->getStateInformation(state);
    return encode_state(state);
}


} // namespace

std::ostream& operator<<(std::ostream& out, Track::Type type)
{
    switch (type)
    {
    case Track::audio: return out << "audio";
    case Track::instrument: return out << "instrument";
    case Track::midi: return out << "midi";
    case Track::command: return out << "command";
    case Track::control: return out << "control";
    }
    throw std::runtime_error("Unknown track type");
}

Track::Track(Type type, Application::Object* parent, Transport& transport)
    : DocumentChild(genRandomId(), defaultName, parent),
      regions(genRandomId(), names::text(names::parts::regions), this),
      document_(&songAbove(parent)), type_(checkedType(type))
{
    audioId_.publish(id());
    const GraphChanges changes(document_->engine.graph);
    ownedProcessor_ = createTrackProcessor(type_, transport, *this);
    processor_.store(ownedProcessor_.get());
    hoverAudition = playsMidi(type_);
    ownedProcessor_->audition.store(playsMidi(type_));

    Mixer& mixer = *document_->mixer;
    auto made = std::make_unique<Channel>(*this, mixer);
    made->init(nullptr);
    Channel& channel = mixer.channels.emplace_back(std::move(made));
    mixer.changed();
    setChannel(&channel, true);
}

Track::Track(const Application::Document& document, const Track& source)
    : DocumentChild(genRandomId(), copyName(source.name()), &const_cast<Application::Document&>(document).tracks),
      manualName(source.manualName), regions(genRandomId(), source.regions.name(), this),
      document_(const_cast<Application::Document*>(&document)), type_(source.type_)
{
    audioId_.publish(id());
    const GraphChanges changes(document_->engine.graph);
    ownedProcessor_ = createTrackProcessor(type_, *document_->transport, *this);
    processor_.store(ownedProcessor_.get());
    color.store(0);
    {
        // The clones are made under no region-list lock: making an object
        // takes the id registry, which saving holds while it takes the lists.
        std::vector<std::shared_ptr<Score::Region>> clones;
        for (const auto& region : source.regions.snapshot())
            clones.push_back(region->clone());
        Score::RegionSequence::Locker to(regions);
        for (auto& clone : clones)
            to.push_back(std::move(clone));
    }
    if (!regions.snapshot().empty())
        prepareForRegions_();

    const Channel& sourceChannel = *source.channel();
    Mixer& mixer = *document_->mixer;
    auto made = std::make_unique<Channel>(*this, mixer, sourceChannel);
    Channel& channel = *made;
    for (const auto& insert : sourceChannel.inserts)
    {
        juce::MemoryBlock state;
        insert->plugin->getStateInformation(state);
        channel.inserts.emplace_back(std::make_unique<Insert>(genRandomId(), &channel, insert->description,
                                                              insert->inputs, insert->outputs,
                                                              encode_state(state), channel.context));
    }

    const std::uint64_t nodes = channel.setupBasicIos();
    const auto processorNode = static_cast<std::uint32_t>(nodes & 0xffffffffu);
    const auto stripNode = static_cast<std::uint32_t>(nodes >> 32);
    for (TerminalBay* bay : { &channel.midiInputs, &channel.audioInputs })
        for (auto& terminal : *bay)
            terminal->nodeId = processorNode;
    for (TerminalBay* bay : { &channel.midiOutputs, &channel.audioOutputs })
        for (auto& terminal : *bay)
            terminal->nodeId = stripNode;

    // The cables of the source, made again for the copy. Across songs only
    // the ends at the patch bay survive.
    struct SourceCable
    {
        const Cable* cable;
        Terminal* copy;
        bool incoming;
    };
    std::vector<SourceCable> cables;
    const bool sameSong = source.document_ == document_;
    for (const auto& [from, to] : { std::pair { &sourceChannel.midi, &channel.midi },
                                    std::pair { &sourceChannel.audio, &channel.audio } })
        for (std::size_t b = 0; b < from->size() && b < to->size(); ++b)
            for (std::size_t t = 0; t < (*from)[b].size() && t < (*to)[b].size(); ++t)
            {
                const Terminal& sourceTerminal = (*from)[b][t];
                for (const Cable* cable : sourceTerminal.cables)
                    cables.push_back({ cable, &(*to)[b][t], cable->destination == &sourceTerminal });
            }
    const auto farEnd = [&](Terminal* end) -> Terminal* {
        if (end == nullptr || sameSong)
            return end;
        const Connectable* owner = end->owner();
        return owner != nullptr && owner->type() == Application::ObjectType::patchbay ? end : nullptr;
    };
    for (const auto& [cable, copy, incoming] : cables)
    {
        if (incoming)
            mixer.connect(farEnd(cable->source), copy, cable->missingSourceTerminalName, cable->missingDestTerminalName);
        else
            mixer.connect(copy, farEnd(cable->destination), cable->missingSourceTerminalName,
                          cable->missingDestTerminalName);
    }

    for (const auto& insert : channel.inserts)
        channel.connect_insert(*insert);
    mixer.channels.emplace_back(std::move(made));
    mixer.changed();

    const ChannelStripProcessor* sourceStrip = source.strip();
    setChannel(&channel, sourceStrip == nullptr || !sourceStrip->off.load());
    if (const TrackProcessor* sourceProcessor = source.processor())
        processor()->audition.store(sourceProcessor->derived.load() || sourceProcessor->audition.load());
    color.store(source.color.load());
    solo.store(source.solo.load());
    hoverAudition = source.hoverAudition;
    if (ChannelStripProcessor* copyStrip = strip(); copyStrip != nullptr && sourceStrip != nullptr)
        for (const int parameter : { ChannelStripProcessor::volumeParameter, ChannelStripProcessor::panParameter })
            copyStrip->setParameterValue(parameter, sourceStrip->parameter(parameter));
    restore_state(*processor(), stateText(source.processor()));
}

Track::Track(const juce::XmlElement* element, Transport& transport)
    : DocumentChild(Application::objectId(element), Utility::read_text(*element, names::name), parentNamedBy(*element)),
      manualName(Utility::read_bool(*element, names::manualName, true)), regions(&regionsElement(*element)),
      document_(&songAbove(parent())), type_(checkedType(Utility::read_int(*element, names::trackType, 0)))
{
    audioId_.publish(id());
    ownedProcessor_ = createTrackProcessor(type_, transport, *this);
    processor_.store(ownedProcessor_.get());
    {
        // Regions are read before the list is locked: reading registers their
        // ids under the object table's lock, which is always taken first.
        std::vector<std::shared_ptr<Score::Region>> read;
        for (const auto* regionElement : regionsElement(*element).getChildIterator())
            read.push_back(Score::read_region(*regionElement));
        Score::RegionSequence::Locker locker(regions);
        for (auto& region : read)
            locker.push_back(std::move(region));
    }
    if (!regions.snapshot().empty())
        prepareForRegions_();
    ownedProcessor_->audition.store(playsMidi(type_));
    color.store(juce::Colour::fromString(juce::String(Utility::read_text(*element, names::color))).getARGB());
    solo.store(Utility::read_bool(*element, names::solo, false));
    hoverAudition = Utility::read_bool(*element, names::hoverAudition, playsMidi(type_));
    if (!hoverAudition)
        ownedProcessor_->audition.store(Utility::read_bool(*element, names::audition, false));
    restore_state(*ownedProcessor_, Utility::read_text(*element, names::processorState));
}

Application::IdMap Track::registerNewIdsRec()
{
    formerIds_.push_back(id());
    auto renamed = DocumentChild::registerNewIdsRec();
    audioId_.publish(id());
    return renamed;
}

bool Track::known_as(const Application::uuid& id) const
{
    return id == this->id() || std::find(formerIds_.begin(), formerIds_.end(), id) != formerIds_.end();
}

Track::~Track()
{
    if (Channel* linked = channel_.load())
    {
        linked->track = nullptr;
        if (TrackProcessor* processor = processor_.load(); processor != nullptr && ownedProcessor_ == nullptr)
            processor->detached.exchange(true);
        if (ChannelStripProcessor* linkedStrip = strip_.load())
            linkedStrip->setTrack(nullptr);
    }
    // A block that took this track into its snapshot may still be running.
    if (document_ != nullptr)
        document_->engine.waitForBlockBoundary();
}

std::unique_ptr<TrackProcessor> Track::takeProcessorForGraph()
{
    return std::move(ownedProcessor_);
}

void Track::channelGone()
{
    channel_.store(nullptr);
    strip_.store(nullptr);
    if (ownedProcessor_ == nullptr)
        processor_.store(nullptr);
    feeds_changed();
}

void Track::setChannel(Channel* channel, bool enabled)
{
    channel_.store(channel);
    channel->track = this;
    ChannelStripProcessor* channelStrip = channel->channelStripProcessor();
    strip_.store(channelStrip);
    if (channelStrip != nullptr)
    {
        channelStrip->setTrack(this);
        channelStrip->off.exchange(!enabled);
    }
    const Midi::channel_input_t address { id() };
    for (TerminalBay* bay : { &channel->midiInputs, &channel->midiOutputs })
        for (auto& terminal : *bay)
            terminal->midiAddress = address;
    feeds_changed();
    if (derived())
        hoverAudition = true;
}

bool Track::derived() const
{
    const Channel* linked = channel_.load();
    if (linked == nullptr)
        return false;
    const Terminal* input = inputTerminal(*linked, type_);
    if (input == nullptr || input->cables.empty())
        return false;
    for (const Cable* cable : input->cables)
    {
        if (cable->source == nullptr || cable->destination == nullptr)
            return false;
        const Connectable* owner = cable->source->owner();
        if (owner == nullptr || owner->type() == Application::ObjectType::patchbay)
            return false;
    }
    return true;
}

bool Track::deep_hover() const
{
    std::vector<const Track*> visited;
    return deepHover(*this, visited);
}

std::uint32_t Track::hue(double h)
{
    const std::uint32_t made = track_color_for_hue(h);
    color.store(made);
    return made;
}

std::shared_ptr<Score::Loop> Track::rec_loop(Score::RegionSequence::Locker& locker, const Score::Loop& loop)
{
    return Score::nearest_record_loop(locker, loop);
}

void Track::restore_regions(const std::vector<std::shared_ptr<Score::Region>>& replacement)
{
    // The device callback waits for the list's lock every block: the new
    // list is made before it, and the regions that leave the lane go after
    // it, kept while the audio thread still holds one.
    // Ready to play them before the audio thread sees them.
    if (!replacement.empty())
        prepareForRegions_();
    for (auto& gone : regions.replace(replacement))
        Utility::release_when_unheld(std::move(gone));
}

void Track::prepareForRegions_()
{
    if (TrackProcessor* processor = processor_.load())
        processor->prepareForRegions();
}

void Track::insert_region(std::shared_ptr<Score::Region> region)
{
    const std::vector<std::shared_ptr<Score::Region>> held = regions.snapshot();
    const double begin = region->time().begin;
    std::vector<std::shared_ptr<Score::Region>> ordered;
    ordered.reserve(held.size() + 1);
    for (const auto& earlier : held)
        if (earlier->time().begin < begin)
            ordered.push_back(earlier);
    ordered.push_back(std::move(region));
    for (const auto& later : held)
        if (!(later->time().begin < begin))
            ordered.push_back(later);
    restore_regions(ordered);
}

Application::Object::Children Track::weakChildren()
{
    Children result { regions };
    if (Channel* linked = channel_.load())
        result.emplace_back(*linked);
    result.emplace_back(regions);
    return result;
}

std::unique_ptr<juce::XmlElement> Track::write() const
{
    auto element = Object::write();
    element->setAttribute(names::trackType, static_cast<int>(type_));
    const Channel* linked = channel_.load();
    element->setAttribute(names::channel, juce::String(qv::guid::toString(linked != nullptr ? linked->id() : Application::uuid {})));
    char colorText[9];
    std::snprintf(colorText, sizeof colorText, "%x", static_cast<unsigned>(color.load()));
    element->setAttribute(names::color, colorText);
    const ChannelStripProcessor* linkedStrip = strip_.load();
    Utility::write_bool(*element, names::enabled, linkedStrip == nullptr || !linkedStrip->off.load());
    Utility::write_bool(*element, names::solo, solo.load());
    // The switch itself, not whether the track is heard now: another track's
    // solo at the moment of saving must not clear it.
    const TrackProcessor* renderer = processor_.load();
    Utility::write_bool(*element, names::audition, renderer != nullptr && renderer->audition.load());
    Utility::write_bool(*element, names::hoverAudition, hoverAudition);
    Utility::write_bool(*element, names::manualName, manualName);
    element->addChildElement(regions.write().release());
    element->setAttribute(names::processorState, juce::String(stateText(processor_.load())));
    return element;
}

std::string Track::destinationKey(const juce::AudioProcessor* processor) const
{
    if (processor == processor_.load())
        return trackProcessorKey;
    if (processor == strip_.load())
        return channelStripKey;
    if (const Channel* linked = channel_.load())
        for (const auto& insert : linked->inserts)
            if (insert->plugin == processor)
                return qv::guid::toString(insert->id());
    return {};
}

juce::AudioProcessor* Track::destinationProcessor(const std::string& key)
{
    if (key == trackProcessorKey)
        return processor_.load();
    if (key == channelStripKey)
    {
        const Channel* linked = channel_.load();
        return linked != nullptr ? linked->channelStripProcessor() : nullptr;
    }
    // Text that is no id names nothing (not whatever object has the nil id).
    const auto id = qv::guid::fromString(key);
    Application::Object* named = id.is_nil() ? nullptr : Object::forId(id);
    if (named == nullptr)
        return nullptr;
    auto& insert = dynamic_cast<Insert&>(*named);
    return insert.plugin;
}

} // namespace Audio
