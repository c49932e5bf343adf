#include "audio/insert.h"

#include "audio/channel.h"
#include "audio/context.h"
#include "audio/id_processor.h"
#include "audio/state_blob.h"

#include "audio/insert_processor.h"

#include <stdexcept>

namespace Audio {

namespace {

juce::PluginDescription describedBy(int pluginIndex, const Context& context)
{
    const auto description = context.customPlugins.describe(pluginIndex, context.knownPlugins);
    if (!description)
        throw std::out_of_range("No plug-in has index " + std::to_string(pluginIndex));
    return *description;
}

} // namespace

Insert::Insert(Application::uuid id, Channel* channel, const juce::PluginDescription& description, int inputs,
               int outputs, const std::string& state, Context& context)
    : DocumentChild(id, description.name.toStdString(), &channel->inserts), description(description), inputs(inputs),
      outputs(outputs), context(context), innerGraph(channel->innerGraph)
{
    const double rate = context.deviceSampleRate();
    const int block = context.deviceBlockSize();
    std::unique_ptr<juce::AudioProcessor> instance;
    if (const auto known = context.knownPlugins.getTypeForIdentifierString(description.createIdentifierString()))
    {
        juce::String error;
        instance = context.formatManager.createPluginInstance(*known, rate, block, error);
    }
    else if ((instance = context.customPlugins.createPluginInstance(description.name.toStdString())))
        instance->setPlayConfigDetails(description.numInputChannels, description.numOutputChannels, rate, block);
    if (instance != nullptr)
        restore_state(*instance, state);
    else
    {
        instance = std::make_unique<IdProcessor>();
        enabled.store(false);
        instance->setPlayConfigDetails(description.numInputChannels, description.numOutputChannels, rate, block);
    }
    plugin = instance.get();

    auto slot = std::make_unique<insert_processor>(*this, std::move(instance));
    slot->setPlayConfigDetails(description.numInputChannels, description.numOutputChannels, rate, block);
    nodeId = innerGraph->addNode(std::move(slot))->nodeID.uid;
}

Insert::Insert(Channel* channel, int pluginIndex, Context& context)
    : Insert(genRandomId(), channel, describedBy(pluginIndex, context), -1, -1, {}, context)
{
}

Insert::~Insert()
{
    if (innerGraph != nullptr)
        innerGraph->removeNode(juce::AudioProcessorGraph::NodeID { nodeId });
}

std::unique_ptr<juce::XmlElement> Insert::write() const
{
    auto element = Object::write();
    element->setAttribute("inputs", plugin->getTotalNumInputChannels());
    element->setAttribute("outputs", plugin->getTotalNumOutputChannels());
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    element->setAttribute("fxState", juce::String(encode_state(state)));
    element->addChildElement(description.createXml().release());
    return element;
}

std::map<std::string, int> third_party_plugin_name_to_id_map(const Context& context)
{
    const auto key = [](const juce::String& name) { return name.toUpperCase().toStdString(); };
    std::map<std::string, int> map;
    for (std::size_t i = 0; i < context.customPlugins.descriptions.size(); ++i)
        map[key(context.customPlugins.descriptions[i].name)] = ~static_cast<int>(i);
    const auto types = context.knownPlugins.getTypes();
    for (int i = 0; i < types.size(); ++i)
    {
        const auto& type = types.getReference(i);
        map[key(type.name) + (type.pluginFormatName == "VST" ? " (VST)" : " (AU)")] = i;
    }
    return map;
}

} // namespace Audio
