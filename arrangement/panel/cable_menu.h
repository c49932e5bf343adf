#pragma once
// What a track's Input and Output sections can be cabled to: the patch bay's
// hardware terminals of the matching kind, then every track of the song,
// enabled only where the signal kinds match and no such cable exists yet. The
// rules of the cable rows' names and of the modifier removals live here too.
#include "ui_toolkit/event.h"
#include "ui_toolkit/menu_item.h"

#include <functional>
#include <string>
#include <vector>

namespace Audio {
class Cable;
class Patchbay;
class Terminal;
class Track;
} // namespace Audio

namespace event_surface {

/// The track's own terminal of a section: audio in for audio tracks, MIDI in
/// otherwise; audio out for audio and instrument tracks, MIDI out otherwise.
/// Null for a track without a channel.
Audio::Terminal* own_terminal(const Audio::Track& track, bool input);

/// The terminal of another track that a section cables to: its output in an
/// Input section, its input in an Output section. Null for a track without a channel.
Audio::Terminal* other_track_terminal(const Audio::Track& other, bool input);

/// Whether a panel's section accepts a track of `other_type`: audio in takes
/// audio and instrument tracks, instrument and midi in take midi tracks; audio
/// and instrument out feed audio tracks, midi out feeds midi and instrument
/// tracks. Command and control tracks never.
bool section_accepts(int panel_type, bool input, int other_type);

/// How a hardware terminal is shown: the user's name for it, else (also
/// when that name is empty) its own.
std::string hardware_display_name(const Audio::Terminal& terminal);

/// The name of a cable's missing end taken from the cable's own name
/// ("a_b_c -> d_e"): the source side's last "_" part for an input, the whole
/// name's last "_" part for an output.
std::string missing_end_name(const std::string& cable_name, bool input);

/// The other end's name for a cable row: the track's name, the hardware
/// display name, the remembered name of a missing end, or the cable's own name.
std::string other_end_name(const Audio::Cable& cable, bool input);

/// Hardware MIDI inputs with a device are offered only while their port is enabled.
using midi_input_enabled = std::function<bool(const Audio::Terminal&)>;

using cable_connect = std::function<void(std::uint32_t modifiers, Audio::Terminal& source, Audio::Terminal& destination)>;

/// The add menu of a section: the hardware entries, then "Tracks" sorted by
/// upper-cased name. Choosing an entry calls `connect` with the modifiers of
/// the choosing event. Main thread.
std::vector<kiv::menu_item_t> make_add_cable_menu(bool input, Audio::Track& track, Audio::Patchbay& patchbay,
                                                  cable_connect connect, midi_input_enabled enabled);

/// The cables to remove before connecting, by the modifiers held: with Control
/// or Option every complete cable of the own terminal; else with Command, when
/// the other end is no device (a track or "All MIDI Inputs"), every complete
/// cable of that end. Last cable first.
std::vector<Audio::Cable*> cables_replaced_by(std::uint32_t modifiers, Audio::Terminal& own, Audio::Terminal& other);

} // namespace event_surface
