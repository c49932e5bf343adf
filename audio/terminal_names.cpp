#include "audio/terminal_names.h"

#include "audio/context.h"
#include "audio/midi_ports.h"
#include "audio/terminal_bay.h"
#include "model/object_type.h"

namespace Audio {

namespace {

constexpr int midiTerminal = 1;

std::string midiPortName(bool isInput, int index)
{
    auto& ports = MidiPorts::current();
    const auto devices = isInput ? ports.inputs() : ports.outputs();
    if (index < 0 || index >= devices.size())
        return {};
    return devices[index].name.toStdString();
}

} // namespace

std::string termName(const TerminalBay& bay, int index, CableType kind, int terminalType, bool isInput, int hwIoIx,
                     Context& context)
{
    const Application::Object* array = bay.parent();
    const Application::Object* owner = array != nullptr ? array->parent() : nullptr;
    if (owner == nullptr || owner->type() != Application::ObjectType::channel)
        return patchbayTermName(index, kind, terminalType, isInput, hwIoIx, context);
    std::string name = terminalType == midiTerminal ? "MIDI" : (index == 0 ? "Main" : "Aux");
    if (index > 0)
        name += " " + std::to_string(index);
    return name;
}

std::string patchbayTermName(int index, CableType kind, int terminalType, bool isInput, int hwIoIx, Context& context)
{
    if (kind == CableType::stereo && index == 0 && !isInput && hwIoIx <= 0)
        return "Master";
    if (terminalType == midiTerminal)
        return midiPortName(isInput, hwIoIx);
    const auto setup = context.deviceManager.getAudioDeviceSetup();
    juce::String base = isInput ? setup.inputDeviceName : setup.outputDeviceName;
    const char* word = isInput ? " in" : " out";
    if (!base.containsIgnoreCase(word))
        base << (isInput ? " In" : " Out");
    if (kind != CableType::mono)
        base << " (Stereo) " << (hwIoIx + 1) << "/" << (hwIoIx + 2);
    else
        base << " (Mono) " << (hwIoIx + 1);
    return base.toStdString();
}

} // namespace Audio
