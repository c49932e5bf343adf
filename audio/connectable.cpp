#include "audio/connectable.h"

#include "model/xml_names.h"

#include "model/xml_values.h"

#include <stdexcept>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

const juce::XmlElement& namedChild(const juce::XmlElement& element, const juce::Identifier& name)
{
    for (const auto* child : element.getChildIterator())
        if (child->getStringAttribute(names::name) == name.toString())
            return *child;
    throw std::runtime_error(std::string("A connectable lacks its \"") + names::text(name) + "\" terminals");
}

} // namespace

Connectable::Connectable(Application::uuid id, std::string name, Application::Object* parent, GenerateId generate,
                         Context& context)
    : DocumentChild(id, std::move(name), parent), context(context),
      midi(names::text(names::parts::midi), this, generate), audio(names::text(names::parts::audio), this, generate),
      midiInputs(midi.inputs()), midiOutputs(midi.outputs()), audioInputs(audio.inputs()), audioOutputs(audio.outputs())
{
}

Connectable::Connectable(const juce::XmlElement* element, Context& context)
    : DocumentChild(element), context(context), midi(&namedChild(*element, names::parts::midi), context),
      audio(&namedChild(*element, names::parts::audio), context), midiInputs(midi.inputs()), midiOutputs(midi.outputs()),
      audioInputs(audio.inputs()), audioOutputs(audio.outputs())
{
}

Connectable::Connectable(Application::uuid id, std::string name, Application::Object* parent, const Connectable& source)
    : DocumentChild(id, std::move(name), parent), context(source.context), midi(*this, source.midi),
      audio(*this, source.audio), midiInputs(midi.inputs()), midiOutputs(midi.outputs()), audioInputs(audio.inputs()),
      audioOutputs(audio.outputs())
{
}

std::unique_ptr<juce::XmlElement> Connectable::write() const
{
    auto element = Object::write();
    element->addChildElement(midi.write().release());
    element->addChildElement(audio.write().release());
    return element;
}

Application::Object::ConstChildren Connectable::children() const
{
    return { audio, midi };
}

Application::Object::Children Connectable::children()
{
    return { audio, midi };
}

} // namespace Audio
