#include "audio/terminal.h"

#include "model/xml_names.h"

#include "audio/cable.h"
#include "audio/connectable.h"
#include "audio/context.h"
#include "audio/feed_version.h"
#include "audio/graph_changes.h"
#include "audio/terminal_bay.h"
#include "audio/terminal_names.h"

#include <stdexcept>

namespace Audio {

namespace names = Utility::xml_names;

namespace {

std::string namedBy(TerminalBay& bay, int terminalNum, Terminal::Type type, bool isInput,
                    const std::vector<int>& pins, int hwIoIx, Context& context)
{
    const CableType kind = pins.size() == 1 ? CableType::mono : CableType::stereo;
    return termName(bay, terminalNum, kind, type, isInput, hwIoIx, context);
}

Application::uuid idFor(const std::string& name, int hwIoIx)
{
    return hwIoIx < 0 ? Application::Object::genRandomId() : Application::Object::genIdFromName(name);
}

} // namespace

Terminal::Terminal(Application::uuid id, std::string name, TerminalBay& bay, int terminalNum, Type terminalType,
                   bool isInput, std::vector<int> pins, int hwIoIx, Context& context)
    : DocumentChild(id, std::move(name), &bay), context(context), terminalNum(terminalNum),
      terminalType(terminalType), isInput(isInput), pins(std::move(pins)), hwIoIx(hwIoIx),
      cables(genRandomId(), "cables", this)
{
    if (terminalType == midi && hwIoIx >= 0)
        openPort_();
}

void Terminal::openPort_()
{
    auto port = std::make_unique<MidiPort>();
    auto& ports = MidiPorts::current();
    if (isInput)
    {
        port->received.reserve(MidiPort::receivedReserve);
        const auto devices = ports.inputs();
        if (hwIoIx < devices.size())
        {
            port->deviceName = devices[hwIoIx].name.toStdString();
            port->deviceIdentifier = devices[hwIoIx].identifier;
            ports.enableInput(context.deviceManager, port->deviceIdentifier, true, &port->collector);
        }
    }
    else
    {
        const auto devices = ports.outputs();
        if (hwIoIx < devices.size())
        {
            port->deviceIdentifier = devices[hwIoIx].identifier;
            port->output = ports.openOutput(port->deviceIdentifier);
        }
        if (port->output == nullptr)
            throw std::runtime_error("Could not open midi output");
    }
    midiPort = std::move(port);
}

Terminal::Terminal(TerminalBay& bay, int terminalNum, Type terminalType, bool isInput, std::vector<int> pins,
                   int hwIoIx, Context& context)
    : Terminal(idFor(namedBy(bay, terminalNum, terminalType, isInput, pins, hwIoIx, context), hwIoIx),
               namedBy(bay, terminalNum, terminalType, isInput, pins, hwIoIx, context), bay, terminalNum,
               terminalType, isInput, pins, hwIoIx, context)
{
    if (hwIoIx >= 0)
        registerOldId(this, genOldIdFromName(name()));
}

Terminal::~Terminal()
{
    // Counted again once it has left its bay (by the bay, or by whoever took it out before).
    feeds_changed();
    if (midiPort != nullptr)
    {
        if (isInput && midiPort->deviceIdentifier.isNotEmpty())
            MidiPorts::current().enableInput(context.deviceManager, midiPort->deviceIdentifier, false,
                                             &midiPort->collector);
        else if (midiPort->output != nullptr)
            midiPort->output->clearAllPendingMessages();
    }
    if (nodeId != noNode && context.graph.getNodeForId(juce::AudioProcessorGraph::NodeID { nodeId }) != nullptr)
    {
        const GraphChanges changes(context.graph);
        context.graph.removeNode(juce::AudioProcessorGraph::NodeID { nodeId }, GraphChanges::queued);
    }
}

std::unique_ptr<juce::XmlElement> Terminal::write() const
{
    auto element = Object::write();
    element->setAttribute(names::terminalNum, terminalNum);
    element->setAttribute(names::terminalType, static_cast<int>(terminalType));
    element->setAttribute(names::isInput, isInput ? 1 : 0);
    element->setAttribute(names::hwIoIx, hwIoIx);
    for (const int pin : pins)
        element->createNewChildElement(names::pin)->setAttribute(names::index, pin);
    return element;
}

Application::Object::Children Terminal::weakChildren()
{
    return { cables };
}

CableType Terminal::kind() const noexcept
{
    if (terminalType == midi)
        return CableType::midi;
    return pins.size() == 1 ? CableType::mono : CableType::stereo;
}

Connectable* Terminal::owner() const noexcept
{
    const Object* bay = parent();
    const Object* array = bay != nullptr ? bay->parent() : nullptr;
    Object* connectable = array != nullptr ? array->parent() : nullptr;
    return dynamic_cast<Connectable*>(connectable);
}

} // namespace Audio
