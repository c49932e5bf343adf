#include "audio/insert.h"

#include "model/xml_names.h"

#include "audio/channel.h"
#include "audio/context.h"
#include "audio/id_processor.h"
#include "audio/state_blob.h"

#include "audio/insert_processor.h"

#include <stdexcept>
#include <utility>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

/// How soon after a switch-off the plug-in's resources are released.
constexpr int switchOffPollMs = 50;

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
    {
        // Hosted formats may leave buses switched off; the chain wires them all.
        instance->enableAllBuses();
        restore_state(*instance, state);
    }
    else
    {
        instance = std::make_unique<IdProcessor>();
        enabled.store(false);
        substitute_ = true;
        // Saving while the plug-in is missing keeps what the song says of it.
        savedState_ = state;
        instance->setPlayConfigDetails(description.numInputChannels, description.numOutputChannels, rate, block);
    }
    plugin = instance.get();
    slot_->isInstrument = description.isInstrument;

    auto slot = std::make_unique<insert_processor>(slot_, std::move(instance));
    slotProcessor_ = slot.get();
    slot->setPlayConfigDetails(description.numInputChannels, description.numOutputChannels, rate, block);
    nodeId = innerGraph->addNode(std::move(slot))->nodeID.uid;
}

Insert::Insert(Channel* channel, int pluginIndex, Context& context)
    : Insert(genRandomId(), channel, describedBy(pluginIndex, context), -1, -1, {}, context)
{
}

std::function<void(const juce::AudioProcessor*)> close_editor_windows;

Insert::~Insert()
{
    stopTimer();
    // A window must not outlive the editor's processor.
    if (close_editor_windows && plugin != nullptr)
        close_editor_windows(plugin);
    if (innerGraph != nullptr)
        innerGraph->removeNode(juce::AudioProcessorGraph::NodeID { nodeId });
}

std::unique_ptr<juce::XmlElement> Insert::write() const
{
    auto element = Object::write();
    if (substitute_)
    {
        element->setAttribute(names::inputs, inputs);
        element->setAttribute(names::outputs, outputs);
        element->setAttribute(names::fxState, juce::String(savedState_));
    }
    else
    {
        element->setAttribute(names::inputs, plugin->getTotalNumInputChannels());
        element->setAttribute(names::outputs, plugin->getTotalNumOutputChannels());
        juce::MemoryBlock state;
        plugin->getStateInformation(state);
        element->setAttribute(names::fxState, juce::String(encode_state(state)));
    }
    element->addChildElement(description.createXml().release());
    return element;
}

void Insert::setEnabled(bool on)
{
    if (on == enabled.load())
        return;
    if (!on)
    {
        enabled.exchange(false);
        startTimer(switchOffPollMs);
        return;
    }
    stopTimer();
    // The audio thread does not touch a switched-off plug-in once its last
    // block has run, so preparing it here races with nothing.
    if (std::exchange(releasedBySwitchOff_, false) || slot_->idleAfterSwitchOff.exchange(false))
        slotProcessor_->prepare_plugin(context.deviceSampleRate(), context.deviceBlockSize());
    enabled.exchange(true);
}

void Insert::finishSwitchingOff()
{
    if (enabled.load() || !slotProcessor_->plugin_prepared() || !slot_->idleAfterSwitchOff.exchange(false))
        return;
    stopTimer();
    slotProcessor_->release_plugin();
    releasedBySwitchOff_ = true;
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
        map[key(type.name) + " (" + type.pluginFormatName.toStdString() + ")"] = i;
    }
    return map;
}

} // namespace Audio
