#pragma once
// Default names of terminals: a channel's terminals are "Main", "Aux 1", ...
// and "MIDI", "MIDI 1", ...; a hardware terminal of the patch bay is named
// after the device and its channels, and its id follows from that name.
#include "audio/cable_type.h"

#include <string>

namespace Audio {

class Context;
class TerminalBay;

/// The default name of a terminal of `bay` (terminalType 0 audio, 1 MIDI).
std::string termName(const TerminalBay& bay, int index, CableType kind, int terminalType, bool isInput, int hwIoIx,
                     Context& context);

/// The default name of a hardware terminal: "Master" for the first stereo
/// output; a MIDI port's name as the system lists it, without a direction
/// word (ports are enabled by identifier, so the name only has to be what
/// the user recognises, and it keys the user's entry); otherwise the device name with " In" or " Out"
/// where it lacks one, then " (Stereo) a/b" or " (Mono) a".
std::string patchbayTermName(int index, CableType kind, int terminalType, bool isInput, int hwIoIx, Context& context);

} // namespace Audio
