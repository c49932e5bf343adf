#include "audio/mixer.h"

#include "model/xml_names.h"

#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/feed_version.h"
#include "audio/graph_changes.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "model/xml_values.h"

#include <boost/format.hpp>

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

const juce::XmlElement* namedSibling(const juce::XmlElement* first, const juce::Identifier& name)
{
    for (const auto* element = first; element != nullptr; element = element->getNextElement())
        if (element->getStringAttribute(names::name) == name.toString())
            return element;
    return nullptr;
}

std::string label(const Terminal* terminal, const std::string& name)
{
    std::string text = terminal != nullptr ? terminal->url() : name;
    std::replace(text.begin(), text.end(), '/', '_');
    return text;
}

Mixer* mixerOfChannelTerminal(const Terminal* terminal)
{
    if (terminal == nullptr)
        return nullptr;
    const Connectable* owner = terminal->owner();
    if (owner == nullptr || owner->type() != Application::ObjectType::channel)
        return nullptr;
    const Application::Object* list = owner->parent();
    return list != nullptr ? dynamic_cast<Mixer*>(list->parent()) : nullptr;
}

} // namespace

Mixer::Mixer(Application::Object* song, Context& context, Patchbay& patchbay)
    : DocumentChild(genRandomId(), "mixer", song), context(context), patchbay(patchbay),
      channels(genRandomId(), names::text(names::parts::channels), this),
      cables(std::make_unique<CableArray>(genRandomId(), names::text(names::parts::cables), this))
{
    patchbay.addMixer(*this);
}

Mixer::Mixer(const juce::XmlElement* element, Context& context, Patchbay& patchbay)
    : DocumentChild(element), context(context), patchbay(patchbay),
      channels([&] {
          const auto* list = namedSibling(element->getFirstChildElement(), names::parts::channels);
          if (list == nullptr)
              throw std::runtime_error("The song's mixer lacks its channels");
          return list;
      }())
{
    patchbay.addMixer(*this);
}

Mixer::~Mixer()
{
    patchbay.removeMixer(*this);
    const GraphChanges changes(context.graph);
    if (cables != nullptr)
    {
        for (auto& cable : *cables)
            unlinkEnds_(*cable);
        while (!cables->empty())
            cables->take((*cables)[cables->size() - 1]);
    }
    while (!channels.empty())
        channels.take(channels[channels.size() - 1]);
    changed();
}

Application::Object::ConstChildren Mixer::children() const
{
    ConstChildren result { channels };
    if (cables != nullptr)
        result.emplace_back(*cables);
    return result;
}

Application::Object::Children Mixer::children()
{
    Children result { channels };
    if (cables != nullptr)
        result.emplace_back(*cables);
    return result;
}

std::unique_ptr<juce::XmlElement> Mixer::write() const
{
    auto element = Object::write();
    element->addChildElement(channels.write().release());
    if (cables != nullptr)
        element->addChildElement(cables->write().release());
    return element;
}

void Mixer::linkEnds_(Cable& cable)
{
    // The audio thread walks these lists while a block runs.
    context.withCallbackLock([&] {
        if (cable.source != nullptr)
            cable.source->cables.push_back(&cable);
        if (cable.destination != nullptr)
            cable.destination->cables.push_back(&cable);
    });
    feeds_changed();
}

void Mixer::unlinkEnds_(Cable& cable)
{
    context.withCallbackLock([&] {
        if (cable.source != nullptr)
            cable.source->cables.remove(&cable);
        if (cable.destination != nullptr)
            cable.destination->cables.remove(&cable);
    });
    feeds_changed();
}

void Mixer::readCables(const juce::XmlElement* firstChild)
{
    const auto* element = namedSibling(firstChild, names::parts::cables);
    if (element == nullptr)
        throw std::runtime_error("The song's mixer lacks its cables");
    if (cables != nullptr)
    {
        for (auto& cable : *cables)
            unlinkEnds_(*cable);
        cables.reset();
    }
    cables = std::make_unique<CableArray>(element);
    const GraphChanges changes(context.graph);
    for (const auto* cableElement : element->getChildIterator())
    {
        auto cable = std::make_unique<Cable>(cableElement);
        cable->initialize_cable();
        if (cable->source != nullptr && cable->destination != nullptr && cable->gainNodeId != Cable::noNode)
            if (auto* node = context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { cable->gainNodeId }))
                if (auto* gain = dynamic_cast<ChannelStripProcessor*>(node->getProcessor()))
                    gain->setParameterValue(ChannelStripProcessor::volumeParameter, cable->volume);
        linkEnds_(*cable);
        cables->emplace_back(std::move(cable));
    }
}

Cable* Mixer::connect(Terminal* source, Terminal* destination, std::string sourceName, std::string destinationName)
{
    Mixer* owner = mixerOfChannelTerminal(source);
    if (owner == nullptr)
        owner = mixerOfChannelTerminal(destination);
    if (owner == nullptr)
        throw std::bad_cast();
    if (cables == nullptr)
        cables = std::make_unique<CableArray>(genRandomId(), names::text(names::parts::cables), this);

    const std::string name = (boost::format("%1% -> %2%") % label(source, sourceName) % label(destination, destinationName)).str();
    auto made = std::make_unique<Cable>(genRandomId(), name, cables.get(), source, destination, std::move(sourceName),
                                        std::move(destinationName));
    made->initialize_cable();
    if (source != nullptr && destination != nullptr)
        made->volume = made->currentVolume();
    Cable& cable = cables->emplace_back(std::move(made));
    cable.setName(std::string(cable.name()));
    linkEnds_(cable);
    changed();
    return &cable;
}

bool Mixer::disconnect(Cable* cable)
{
    if (cables == nullptr || cable == nullptr)
        return true;
    const auto found = std::find_if(cables->begin(), cables->end(), [&](const auto& held) { return held.get() == cable; });
    if (found == cables->end())
        return true;
    unlinkEnds_(*cable);
    cables->take(*cable);
    changed();
    return true;
}

bool Mixer::removeChannel(Channel* channel)
{
    if (channel == nullptr)
        return true;
    const GraphChanges changes(context.graph);
    // The channel's destructor disconnects its cables through this mixer.
    channels.take(*channel);
    changed();
    return true;
}

} // namespace Audio
