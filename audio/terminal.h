#pragma once
// A connection point of a channel or of the patch bay: it stands for one node
// of the main processing graph and the channels (pins) of that node that a
// cable wires from or to. Terminals are persistent: a channel's terminals are
// written with the channel, and cables in the song refer to them by id.
#include "audio/cable_type.h"
#include "audio/midi_event.h"
#include "audio/midi_port.h"
#include "model/document_child.h"
#include "model/owned_array.h"

#include <cstdint>
#include <vector>

namespace Audio {

class Cable;
class Connectable;
class Context;
class TerminalBay;

class Terminal final : public Application::DocumentChild
{
public:
    enum Type : int { audio = 0, midi = 1 };

    static constexpr std::uint32_t noNode = 0xffffffffu;

    /// A terminal with the given id and name in `bay` (main thread). A
    /// hardware MIDI terminal (MIDI, hwIoIx 0 or more) opens its port: an
    /// input port is never refused (an index past the list opens nothing
    /// under the empty name); an output port that does not open throws
    /// std::runtime_error "Could not open midi output" rather than sending
    /// to some other port.
    Terminal(Application::uuid id, std::string name, TerminalBay& bay, int terminalNum, Type terminalType, bool isInput,
             std::vector<int> pins, int hwIoIx, Context& context);
    /// A terminal named by the naming rule of its bay's owner; a hardware
    /// terminal (hwIoIx 0 or more) takes the id derived from that name, so
    /// that songs find it again, and answers to the legacy id of the name too.
    Terminal(TerminalBay& bay, int terminalNum, Type terminalType, bool isInput, std::vector<int> pins, int hwIoIx,
             Context& context);
    /// Releases its MIDI port and removes its node from the main graph, if that node still exists.
    ~Terminal() override;

    int type() const override { return Application::ObjectType::terminal; }
    /// "terminal" with "terminalNum", "terminalType", "isInput", "hwIoIx" and one "pin" child per pin.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override;

    /// MIDI for a MIDI terminal, mono for an audio terminal with one pin, else stereo.
    CableType kind() const noexcept;
    /// The channel or patch bay that owns the terminal's bay, or null.
    Connectable* owner() const noexcept;

    /// The open port of a hardware MIDI terminal; null on every other terminal.
    std::unique_ptr<MidiPort> midiPort;
    /// MIDI that passed through this terminal in the current block (hardware MIDI inputs). Audio thread.
    std::vector<Midi::event_with_address_t> events;
    Context& context;
    /// Position within the bay.
    int terminalNum;
    Type terminalType;
    bool isInput;
    /// The main-graph node the pins belong to; noNode until the owner assigns it.
    std::uint32_t nodeId = noNode;
    /// Channels of that node: audio channels 0, 1, ... or the single MIDI pin.
    const std::vector<int> pins;
    /// Hardware channel or MIDI port of a patch-bay terminal; -1 for every other terminal.
    int hwIoIx;
    /// The attached cables in the order they were attached; the mixer keeps it.
    Application::WeakRefArray<Cable> cables;
    /// The display name of a patch-bay terminal, packed; not present on channel terminals.
    Midi::hardware_input_t inlineName;
    /// The address MIDI from this terminal carries: a track's id for a
    /// channel's MIDI terminals, the packed name for hardware inputs.
    Midi::input_address_t midiAddress;

private:
    void openPort_();
};

} // namespace Audio
