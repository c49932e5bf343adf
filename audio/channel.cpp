#include "audio/channel.h"

#include "model/xml_names.h"

#include "audio/cable.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/graph_changes.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/suspended_graph.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/guid.h"
#include "model/xml_values.h"

#include <algorithm>
#include <stdexcept>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

using NodeID = juce::AudioProcessorGraph::NodeID;
using Connection = juce::AudioProcessorGraph::Connection;
using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;

constexpr float defaultVolume = 0.75f;
constexpr float defaultPan = 0.5f;

/// The connections that join two neighbours of the chain.
std::vector<Connection> joins(const ContainerElement& a, const ContainerElement& b)
{
    std::vector<Connection> result;
    const auto link = [&](int from, int to) {
        result.push_back(Connection { { NodeID { a.nodeId }, from }, { NodeID { b.nodeId }, to } });
    };
    if (!a.output || *a.output == CableType::command)
        return result;
    if (*a.output == CableType::midi)
    {
        link(midiPin, midiPin);
        return result;
    }
    if (!b.input || (*b.input != CableType::mono && *b.input != CableType::stereo))
        return result;
    const bool fromStereo = *a.output == CableType::stereo;
    const bool toStereo = *b.input == CableType::stereo;
    link(0, 0);
    if (fromStereo && toStereo)
        link(1, 1);
    else if (fromStereo)
        link(1, 0);
    else if (toStereo)
        link(0, 1);
    return result;
}

Mixer* mixerOf(const Application::Object& channel)
{
    const Application::Object* list = channel.parent();
    return list != nullptr ? dynamic_cast<Mixer*>(list->parent()) : nullptr;
}

const juce::XmlElement& insertsElement(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (child->getStringAttribute(names::name) == names::parts::inserts.toString())
            return *child;
    throw std::runtime_error("A channel lacks its inserts");
}

CableType readCableType(const juce::XmlElement& element)
{
    const int value = Utility::read_int(element, names::cableType, 0);
    if (value < 0 || value > static_cast<int>(CableType::command))
        throw std::runtime_error("A channel has an unknown cable type");
    return static_cast<CableType>(value);
}

} // namespace

CableType Channel::cableTypeFor(int trackType)
{
    switch (trackType)
    {
    case 0:
    case 1: return CableType::stereo;
    case 2: return CableType::midi;
    default: return CableType::command;
    }
}

Channel::Channel(Track& owner, Mixer& mixer)
    : Connectable(genRandomId(), owner.name(), &mixer.channels, GenerateId::random, mixer.context),
      patchbay(mixer.patchbay), track(&owner), mainGraph(mixer.context.graph),
      cableType(cableTypeFor(owner.trackType())), inserts(genRandomId(), names::text(names::parts::inserts), this),
      ownedInnerGraph_(std::make_unique<juce::AudioProcessorGraph>())
{
    innerGraph = ownedInnerGraph_.get();
}

Channel::Channel(Track& owner, Mixer& mixer, const Channel& source)
    : Connectable(genRandomId(), source.name(), &mixer.channels, source), patchbay(source.patchbay), track(&owner),
      mainGraph(source.mainGraph), cableType(source.cableType), inserts(genRandomId(), source.inserts.name(), this),
      ownedInnerGraph_(std::make_unique<juce::AudioProcessorGraph>())
{
    innerGraph = ownedInnerGraph_.get();
}

Channel::Channel(const juce::XmlElement* element, Context& context, Patchbay& patchbay)
    : Connectable(element, context), patchbay(patchbay),
      track(dynamic_cast<Track*>(Object::forId(Utility::read_text(*element, names::track)))), mainGraph(context.graph),
      cableType(readCableType(*element)), inserts(&insertsElement(*element)),
      ownedInnerGraph_(std::make_unique<juce::AudioProcessorGraph>())
{
    innerGraph = ownedInnerGraph_.get();
    for (const auto* insertElement : insertsElement(*element).getChildIterator())
    {
        if (Object::forId(Utility::read_text(*insertElement, names::parent)) != &inserts)
            throw std::runtime_error("An insert does not belong to its channel");
        const auto* pluginElement = insertElement->getChildByName(names::PLUGIN);
        if (pluginElement == nullptr)
            for (const auto* child : insertElement->getChildIterator())
                if (child->getTagName().equalsIgnoreCase(names::PLUGIN.toString()))
                {
                    pluginElement = child;
                    break;
                }
        juce::PluginDescription description;
        if (pluginElement == nullptr || !description.loadFromXml(*pluginElement))
            throw std::runtime_error("An insert lacks its plug-in description");
        inserts.emplace_back(std::make_unique<Insert>(Application::objectId(insertElement), this, description,
                                                      Utility::read_int(*insertElement, names::inputs, 0),
                                                      Utility::read_int(*insertElement, names::outputs, 0),
                                                      Utility::read_text(*insertElement, names::fxState), context));
    }
}

Channel::~Channel()
{
    while (!inserts.empty())
        inserts.take(inserts[inserts.size() - 1]);

    if (Mixer* mixer = mixerOf(*this))
    {
        const GraphChanges cableChanges(mainGraph);
    std::vector<Cable*> attached;
        for (TerminalBayArray* array : { &midi, &audio })
            for (auto& bay : *array)
                for (auto& terminal : *bay)
                    for (Cable* cable : terminal->cables)
                        if (std::find(attached.begin(), attached.end(), cable) == attached.end())
                            attached.push_back(cable);
        for (Cable* cable : attached)
            mixer->disconnect(cable);
    }

    // Nodes that leave the graph may still be run by the render sequence the
    // audio thread holds; once they are told and a block has passed, none of
    // them reaches the track again.
    std::vector<std::uint32_t> nodes;
    for (TerminalBayArray* array : { &audio, &midi })
        for (auto& bay : *array)
            for (auto& terminal : *bay)
                if (auto* node = mainGraph.getNodeForId(NodeID { terminal->nodeId }))
                {
                    if (auto* processor = dynamic_cast<TrackProcessor*>(node->getProcessor()))
                        processor->detached.exchange(true);
                    if (auto* strip = dynamic_cast<ChannelStripProcessor*>(node->getProcessor()))
                        strip->setTrack(nullptr);
                    if (std::find(nodes.begin(), nodes.end(), terminal->nodeId) == nodes.end())
                        nodes.push_back(terminal->nodeId);
                }
    context.waitForBlockBoundary();
    if (Track* owner = track.exchange(nullptr))
        owner->channelGone();
    const GraphChanges changes(mainGraph);
    for (const std::uint32_t node : nodes)
        mainGraph.removeNode(NodeID { node }, GraphChanges::queued);
    if (innerNodeId != noNode)
        mainGraph.removeNode(NodeID { innerNodeId }, GraphChanges::queued);
    innerGraph = nullptr;
}

Application::Object::ConstChildren Channel::children() const
{
    return { audio, midi, inserts };
}

Application::Object::Children Channel::children()
{
    return { audio, midi, inserts };
}

std::unique_ptr<juce::XmlElement> Channel::write() const
{
    auto element = Connectable::write();
    const Track* owner = track.load();
    element->setAttribute(names::track, juce::String(qv::guid::toString(owner != nullptr ? owner->id() : Application::uuid {})));
    element->setAttribute(names::cableType, static_cast<int>(cableType));
    const ChannelStripProcessor* strip = channelStripProcessor();
    Utility::write_double(*element, names::volume, strip != nullptr ? strip->parameter(ChannelStripProcessor::volumeParameter)
                                                               : defaultVolume);
    Utility::write_double(*element, names::pan, strip != nullptr ? strip->parameter(ChannelStripProcessor::panParameter)
                                                            : defaultPan);
    element->addChildElement(inserts.write().release());
    return element;
}

std::uint64_t Channel::setupBasicIos()
{
    const GraphChanges changes(mainGraph);
    const int n = audio_channels(cableType);
    const double rate = context.deviceSampleRate();
    const int block = context.deviceBlockSize();

    std::uint32_t processorNode = noNode;
    Track* owner = track.load();
    if (owner != nullptr)
        if (auto processor = owner->takeProcessorForGraph())
        {
            processor->setPlayConfigDetails(n, n, rate, block);
            processorNode = mainGraph.addNode(std::move(processor), {}, GraphChanges::queued)->nodeID.uid;
        }

    // The inner graph needs its channel counts before its input and output
    // nodes exist, or they come without channels and refuse every connection.
    innerGraph->setPlayConfigDetails(n, n, rate, block);
    innerNodeId = mainGraph.addNode(std::move(ownedInnerGraph_), {}, GraphChanges::queued)->nodeID.uid;

    auto strip = std::make_unique<ChannelStripProcessor>(cableType, context.sequencer);
    auto* stripProcessor = strip.get();
    strip->setPlayConfigDetails(n, n, rate, block);
    const std::uint32_t stripNode = mainGraph.addNode(std::move(strip), {}, GraphChanges::queued)->nodeID.uid;
    stripProcessor->nodeId = stripNode;
    stripProcessor->graph = &mainGraph;

    const auto connect = [&](std::uint32_t from, int fromPin, std::uint32_t to, int toPin) {
        mainGraph.addConnection(Connection { { NodeID { from }, fromPin }, { NodeID { to }, toPin } }, GraphChanges::queued);
    };
    const auto addIo = [&](IO::IODeviceType kind) {
        return innerGraph->addNode(std::make_unique<IO>(kind))->nodeID.uid;
    };
    const int trackType = owner != nullptr ? owner->trackType() : -1;
    bool joined = false;
    switch (trackType)
    {
    case Track::audio:
        connect(processorNode, 0, innerNodeId, 0);
        connect(processorNode, 1, innerNodeId, 1);
        connect(innerNodeId, 0, stripNode, 0);
        connect(innerNodeId, 1, stripNode, 1);
        chain.push_back({ std::nullopt, addIo(IO::audioInputNode), CableType::stereo });
        chain.push_back({ CableType::stereo, addIo(IO::audioOutputNode), std::nullopt });
        joined = true;
        break;
    case Track::instrument:
        connect(processorNode, midiPin, innerNodeId, midiPin);
        connect(innerNodeId, 0, stripNode, 0);
        connect(innerNodeId, 1, stripNode, 1);
        chain.push_back({ std::nullopt, addIo(IO::midiInputNode), CableType::midi });
        chain.push_back({ CableType::stereo, addIo(IO::audioOutputNode), std::nullopt });
        break;
    case Track::midi:
    case Track::command:
    case Track::control:
        connect(processorNode, midiPin, innerNodeId, midiPin);
        connect(innerNodeId, midiPin, stripNode, midiPin);
        chain.push_back({ std::nullopt, addIo(IO::midiInputNode), CableType::midi });
        chain.push_back({ CableType::midi, addIo(IO::midiOutputNode), std::nullopt });
        joined = trackType == Track::midi;
        break;
    default:
        break;
    }
    if (joined)
        connect_insert_elements(chain.front(), chain.back());
    return static_cast<std::uint64_t>(processorNode) | (static_cast<std::uint64_t>(stripNode) << 32);
}

void Channel::init(const juce::XmlElement* element)
{
    const std::uint64_t nodes = setupBasicIos();
    const auto processorNode = static_cast<std::uint32_t>(nodes & 0xffffffffu);
    const auto stripNode = static_cast<std::uint32_t>(nodes >> 32);
    if (element == nullptr)
    {
        std::vector<int> inputPins { 0 };
        if (cableType == CableType::stereo)
            inputPins.push_back(1);
        const auto add = [&](TerminalBay& bay, Terminal::Type kind, bool isInput, std::vector<int> pins,
                             std::uint32_t node) {
            bay.adopt(std::make_unique<Terminal>(bay, 0, kind, isInput, std::move(pins), -1, context)).nodeId = node;
        };
        add(audioInputs, Terminal::audio, true, inputPins, processorNode);
        add(audioOutputs, Terminal::audio, false, { 0, 1 }, stripNode);
        add(midiInputs, Terminal::midi, true, { midiPin }, processorNode);
        add(midiOutputs, Terminal::midi, false, { midiPin }, stripNode);
        return;
    }
    for (TerminalBay* bay : { &audioInputs, &midiInputs })
        if (!bay->empty())
            (*bay)[bay->size() - 1].nodeId = processorNode;
    for (TerminalBay* bay : { &audioOutputs, &midiOutputs })
        if (!bay->empty())
            (*bay)[bay->size() - 1].nodeId = stripNode;
    for (auto& insert : inserts)
        connect_insert(*insert);
    if (ChannelStripProcessor* strip = channelStripProcessor())
    {
        strip->setParameterValue(ChannelStripProcessor::volumeParameter,
                                 static_cast<float>(Utility::read_double(*element, names::volume, defaultVolume)));
        strip->setParameterValue(ChannelStripProcessor::panParameter,
                                 static_cast<float>(Utility::read_double(*element, names::pan, defaultPan)));
    }
}

void Channel::connect_insert_elements(const ContainerElement& a, const ContainerElement& b)
{
    for (const auto& connection : joins(a, b))
        innerGraph->addConnection(connection);
}

void Channel::disconnect_insert_elements(const ContainerElement& a, const ContainerElement& b)
{
    for (const auto& connection : joins(a, b))
        innerGraph->removeConnection(connection);
}

void Channel::connect_insert(const Insert& insert)
{
    const auto found = std::find_if(inserts.begin(), inserts.end(), [&](const auto& held) { return held.get() == &insert; });
    if (found == inserts.end())
        throw std::out_of_range("The insert is not in this channel");
    const auto i = static_cast<std::size_t>(found - inserts.begin());
    if (chain.size() < i + 2)
        throw std::out_of_range("The insert chain is shorter than the insert's position");
    const SuspendedGraph suspended(mainGraph);
    const ContainerElement a = chain[i];
    const ContainerElement b = chain[i + 1];
    if (a.output == b.input)
        disconnect_insert_elements(a, b);
    const ContainerElement e { a.output, insert.nodeId, b.input };
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i) + 1, e);
    connect_insert_elements(a, e);
    connect_insert_elements(e, b);
}

bool Channel::can_emplace_insert(int position, int pluginIndex, bool replace)
{
    const auto description = context.customPlugins.describe(pluginIndex, context.knownPlugins);
    if (!description)
        throw std::out_of_range("No plug-in has index " + std::to_string(pluginIndex));
    const ContainerElement& a = chain.at(static_cast<std::size_t>(position));
    const ContainerElement& b = chain.at(static_cast<std::size_t>(position) + 1 + (replace ? 1 : 0));

    const double rate = context.deviceSampleRate();
    const int block = context.deviceBlockSize();
    std::unique_ptr<juce::AudioProcessor> candidate;
    if (const auto known = context.knownPlugins.getTypeForIdentifierString(description->createIdentifierString()))
    {
        juce::String error;
        candidate = context.formatManager.createPluginInstance(*known, rate, block, error);
    }
    else if ((candidate = context.customPlugins.createPluginInstance(description->name.toStdString())))
        candidate->setPlayConfigDetails(description->numInputChannels, description->numOutputChannels, rate, block);
    if (candidate == nullptr)
        return false;
    candidate->enableAllBuses();

    const auto busChannels = [&](bool isInput) {
        const auto* bus = candidate->getBus(isInput, 0);
        return bus != nullptr ? bus->getNumberOfChannels() : 0;
    };
    const auto isAudio = [](const std::optional<CableType>& type) {
        return type && (*type == CableType::mono || *type == CableType::stereo);
    };
    if (isAudio(a.output) && busChannels(true) == 0)
        return false;
    if (a.output == CableType::midi && !candidate->acceptsMidi())
        return false;
    if (isAudio(b.input) && busChannels(false) == 0)
        return false;
    if (b.input == CableType::midi && !candidate->producesMidi())
        return false;
    return true;
}

void Channel::emplace_insert(int position, std::unique_ptr<Insert> insert)
{
    if (position < 0 || static_cast<std::size_t>(position) > inserts.size())
        throw std::out_of_range("An insert position lies outside the chain");
    const SuspendedGraph suspended(mainGraph);
    const auto p = static_cast<std::size_t>(position);
    const ContainerElement a = chain.at(p);
    const ContainerElement b = chain.at(p + 1);
    if (a.output == b.input)
        disconnect_insert_elements(a, b);
    const ContainerElement e { a.output, insert->nodeId, b.input };
    Insert& added = inserts.insert(p, std::move(insert));
    added.setName(std::string(added.name()));
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(p) + 1, e);
    connect_insert_elements(a, e);
    connect_insert_elements(e, b);
}

void Channel::erase_insert(Insert* insert)
{
    const auto found = std::find_if(inserts.begin(), inserts.end(), [&](const auto& held) { return held.get() == insert; });
    if (found == inserts.end())
        return;
    const auto i = static_cast<std::size_t>(found - inserts.begin());
    const SuspendedGraph suspended(mainGraph);
    const ContainerElement a = chain.at(i);
    const ContainerElement e = chain.at(i + 1);
    const ContainerElement b = chain.at(i + 2);
    disconnect_insert_elements(a, e);
    disconnect_insert_elements(e, b);
    chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    inserts.take(*insert);
    if (a.output == b.input)
        connect_insert_elements(a, b);
}

ChannelStripProcessor* Channel::channelStripProcessor() const
{
    const Terminal* output = audioOutputs.at(0);
    if (output == nullptr)
        return nullptr;
    auto* node = mainGraph.getNodeForId(NodeID { output->nodeId });
    return node != nullptr ? dynamic_cast<ChannelStripProcessor*>(node->getProcessor()) : nullptr;
}

} // namespace Audio
