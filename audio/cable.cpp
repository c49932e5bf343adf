#include "audio/cable.h"

#include "model/xml_names.h"

#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/feed_version.h"
#include "audio/graph_changes.h"
#include "audio/terminal.h"
#include "model/guid.h"
#include "model/xml_values.h"

namespace Audio {

namespace names = Utility::xml_names;

namespace {

using NodeID = juce::AudioProcessorGraph::NodeID;
using Connection = juce::AudioProcessorGraph::Connection;

Terminal* terminalFor(const std::string& idText)
{
    return dynamic_cast<Terminal*>(Application::Object::forId(idText));
}

bool connect(juce::AudioProcessorGraph& graph, std::uint32_t from, int fromPin, std::uint32_t to, int toPin)
{
    return graph.addConnection(Connection { { NodeID { from }, fromPin }, { NodeID { to }, toPin } }, GraphChanges::queued);
}

} // namespace

Cable::Cable(Application::uuid id, std::string name, Application::Object* parent, Terminal* source,
             Terminal* destination, std::string missingSourceName, std::string missingDestinationName)
    : DocumentChild(id, std::move(name), parent), source(source), destination(destination),
      missingSourceTerminalName(std::move(missingSourceName)), missingDestTerminalName(std::move(missingDestinationName))
{
    if (source != nullptr && source->hwIoIx >= 0)
        sourceId = source->id();
    if (destination != nullptr && destination->hwIoIx >= 0)
        destinationId = destination->id();
    takeContextFromEnds_();
}

Cable::Cable(const juce::XmlElement* element)
    : DocumentChild(element), volume(static_cast<float>(Utility::read_double(*element, names::volume, defaultVolume))),
      source(terminalFor(Utility::read_text(*element, names::source))),
      destination(terminalFor(Utility::read_text(*element, names::destination))),
      missingSourceTerminalName(Utility::read_text(*element, names::missingSourceTerminalName)),
      missingDestTerminalName(Utility::read_text(*element, names::missingDestTerminalName))
{
    if (source == nullptr)
        sourceId = qv::guid::fromString(Utility::read_text(*element, names::source));
    if (destination == nullptr)
        destinationId = qv::guid::fromString(Utility::read_text(*element, names::destination));
    takeContextFromEnds_();
}

Cable::~Cable()
{
    for (const auto& [key, callback] : onDestroy)
        callback();
    if (source != nullptr && destination != nullptr && gainNodeId != noNode && context != nullptr)
    {
        const GraphChanges changes(context->graph);
        context->graph.removeNode(NodeID { gainNodeId }, GraphChanges::queued);
    }
    feeds_changed();
}

void Cable::takeContextFromEnds_()
{
    if (source != nullptr)
        context = &source->context;
    else if (destination != nullptr)
        context = &destination->context;
}

void Cable::initialize_cable()
{
    if (source == nullptr || destination == nullptr || context == nullptr)
        return;
    const CableType ks = source->kind();
    const CableType kd = destination->kind();
    if ((ks == CableType::midi) != (kd == CableType::midi))
        return;
    const int channels = std::min(audio_channels(ks), audio_channels(kd));
    const CableType gainType = channels == 0 ? CableType::midi : (channels == 1 ? CableType::mono : CableType::stereo);

    auto& graph = context->graph;
    const GraphChanges changes(graph);
    auto strip = std::make_unique<ChannelStripProcessor>(gainType, context->sequencer);
    auto* gain = strip.get();
    gain->setPlayConfigDetails(channels, channels, context->deviceSampleRate(), context->deviceBlockSize());
    const auto node = graph.addNode(std::move(strip), {}, GraphChanges::queued);
    gainNodeId = node->nodeID.uid;
    gain->nodeId = gainNodeId;
    gain->graph = &graph;

    const auto& sourcePins = source->pins;
    const auto& destinationPins = destination->pins;
    if (ks == CableType::midi)
    {
        connect(graph, source->nodeId, midiPin, gainNodeId, midiPin);
        connect(graph, gainNodeId, midiPin, destination->nodeId, midiPin);
        return;
    }
    connect(graph, source->nodeId, sourcePins.at(0), gainNodeId, 0);
    if (ks == CableType::stereo)
        connect(graph, source->nodeId, sourcePins.at(1), gainNodeId, kd == CableType::mono ? 0 : 1);
    connect(graph, gainNodeId, 0, destination->nodeId, destinationPins.at(0));
    if (kd == CableType::stereo)
        connect(graph, gainNodeId, ks == CableType::stereo ? 1 : 0, destination->nodeId, destinationPins.at(1));
}

float Cable::currentVolume() const
{
    if (source != nullptr && destination != nullptr && context != nullptr && gainNodeId != noNode)
        if (auto* node = context->graph.getNodeForId(NodeID { gainNodeId }))
            if (auto* strip = dynamic_cast<ChannelStripProcessor*>(node->getProcessor()))
                return strip->parameter(ChannelStripProcessor::volumeParameter);
    return volume;
}

std::unique_ptr<juce::XmlElement> Cable::write() const
{
    auto element = Object::write();
    const auto endText = [](const Terminal* end, const std::optional<Application::uuid>& savedId) {
        if (end != nullptr)
            return qv::guid::toString(end->id());
        return qv::guid::toString(savedId.value_or(Application::uuid {}));
    };
    element->setAttribute(names::source, juce::String(endText(source, sourceId)));
    element->setAttribute(names::missingSourceTerminalName, juce::String::fromUTF8(missingSourceTerminalName.c_str()));
    element->setAttribute(names::destination, juce::String(endText(destination, destinationId)));
    element->setAttribute(names::missingDestTerminalName, juce::String::fromUTF8(missingDestTerminalName.c_str()));
    Utility::write_double(*element, names::volume, currentVolume());
    return element;
}

Application::Object::Children Cable::weakChildren()
{
    Children ends;
    if (source != nullptr)
        ends.emplace_back(*source);
    if (destination != nullptr)
        ends.emplace_back(*destination);
    return ends;
}

} // namespace Audio
