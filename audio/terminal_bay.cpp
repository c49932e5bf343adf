#include "audio/terminal_bay.h"

#include "model/xml_names.h"

#include "audio/connectable.h"
#include "audio/feed_version.h"
#include "audio/patchbay.h"
#include "audio/terminal_names.h"
#include "model/guid.h"
#include "model/object_type.h"
#include "model/xml_values.h"

#include <stdexcept>
#include <typeinfo>

namespace Audio {

namespace names = Utility::xml_names;

Application::uuid generated_id(Application::Object::GenerateId generate, const Application::Object* parent,
                               const std::string& name)
{
    switch (generate)
    {
    case Application::Object::GenerateId::fromUrl:
        return Application::Object::genIdFromUrl(parent, name);
    case Application::Object::GenerateId::fromName:
        return Application::Object::genIdFromName(name);
    case Application::Object::GenerateId::random:
        return Application::Object::genRandomId();
    }
    return {};
}

TerminalBay::TerminalBay(std::string name, Application::Object* parent, GenerateId generate)
    : OwnedArray(generated_id(generate, parent, name), name, parent)
{
}

TerminalBay::~TerminalBay()
{
    // A terminal counts the feeds as changed while it is going, still in
    // the bay: a block that asks then would keep the old answer for good.
    clear();
    feeds_changed();
}

Terminal& TerminalBay::adopt(std::unique_ptr<Terminal> terminal)
{
    Terminal& added = emplace_back(std::move(terminal));
    added.setName(std::string(added.name()));
    feeds_changed();
    return added;
}

TerminalBayArray::TerminalBayArray(std::string name, Application::Object* owner, GenerateId generate)
    : OwnedArray(generated_id(generate, owner, name), name, owner)
{
    for (const auto* bay : { &names::parts::inputs, &names::parts::outputs })
    {
        auto& added = emplace_back(std::make_unique<TerminalBay>(names::text(*bay), this, generate));
        added.setName(std::string(added.name()));
    }
}

namespace {

std::unique_ptr<Terminal> readTerminal(const juce::XmlElement& element, TerminalBay& bay, Context& context)
{
    // The "parent" must name a bay of terminals: in a song the system wrote,
    // the bay being read, which registered itself a moment before.
    if (dynamic_cast<TerminalBay*>(Application::Object::forId(Utility::read_text(element, names::parent))) == nullptr)
        throw std::bad_cast();
    std::vector<int> pins;
    for (const auto* pin : element.getChildIterator())
        pins.push_back(Utility::read_int(*pin, names::index, 0));
    const int type = Utility::read_int(element, names::terminalType, 0);
    // Songs hold only channel terminals, which are never hardware: whatever
    // "hwIoIx" says (or its absence, which would read as port 0), reading a
    // song opens no MIDI port.
    constexpr int songTerminalIndex = -1;
    if (type != Terminal::audio && type != Terminal::midi)
        throw std::runtime_error("Unknown terminal type");
    return std::make_unique<Terminal>(Application::objectId(&element), Utility::read_text(element, names::name), bay,
                                      Utility::read_int(element, names::terminalNum, 0), static_cast<Terminal::Type>(type),
                                      Utility::read_int(element, names::isInput, 0) != 0, std::move(pins),
                                      songTerminalIndex, context);
}

} // namespace

TerminalBayArray::TerminalBayArray(const juce::XmlElement* element, Context& context) : OwnedArray(element)
{
    for (const auto* bayElement : element->getChildIterator())
    {
        auto& bay = emplace_back(std::make_unique<TerminalBay>(bayElement));
        for (const auto* terminalElement : bayElement->getChildIterator())
            bay.emplace_back(readTerminal(*terminalElement, bay, context));
    }
    if (size() < 2)
        throw std::runtime_error("A terminal array lacks its inputs or outputs");
}

TerminalBayArray::TerminalBayArray(Connectable& owner, const TerminalBayArray& source)
    : OwnedArray(genRandomId(), source.name(), &owner)
{
    const bool fromPatchbay = source.parent() != nullptr && source.parent()->type() == Application::ObjectType::patchbay;
    for (const auto& sourceBay : source)
    {
        auto& bay = emplace_back(std::make_unique<TerminalBay>(sourceBay->name(), this, GenerateId::random));
        for (const auto& terminal : *sourceBay)
        {
            auto& copy = bay.emplace_back(std::make_unique<Terminal>(
                genRandomId(), terminal->name(), bay, terminal->terminalNum, terminal->terminalType,
                terminal->isInput, terminal->pins, terminal->hwIoIx, terminal->context));
            if (fromPatchbay)
                copy.inlineName = Midi::hardware_input_t::pack(display_name(*terminal));
        }
    }
}

} // namespace Audio
