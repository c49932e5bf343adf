#pragma once
// Copying an insert to the clipboard and pasting it into any slot of any
// track, in this run or a later one: the "plugin" payload names the plug-in
// (by identifier, index and name) and carries its state. A payload comes
// from outside the process, so reading it never throws: anything that does
// not name a plug-in this engine knows, as the payload says, is refused and
// changes nothing. Used by the track panel's rows and by the arrangement
// view's Paste. Main thread.
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kiv { class stage; }
namespace Audio {
class Channel;
class Context;
class Insert;
} // namespace Audio

namespace event_surface {

inline constexpr const char* plugin_payload_type = "plugin";
inline constexpr const char* wrong_plugin_type_message = "Wrong plugin type";
inline constexpr kiv::color wrong_plugin_type_color { 0xFFB3B300u };
/// Copy and Cut of an insert whose plug-in did not load: its stand-in has no
/// payload, and Cut keeps the insert with the state it carries for its plug-in.
inline constexpr const char* nothing_to_copy_message = "Nothing to copy: the plug-in did not load";
/// In the colour of the paste's refusal.
inline constexpr kiv::color nothing_to_copy_color = wrong_plugin_type_color;
/// The largest state a paste hands a plug-in; a larger one is refused unread.
inline constexpr std::size_t max_pasted_state_bytes = std::size_t(64) << 20;

/// The payload of a copy, or nothing when the plug-in has no id in the
/// name-to-id map (the pass-through "None" of a plug-in that failed to load),
/// so that no payload ever names the wrong plug-in.
std::optional<nlohmann::json> make_insert_payload(const juce::PluginDescription& description,
                                                  const juce::MemoryBlock& state,
                                                  const std::map<std::string, int>& name_to_id,
                                                  const std::string& track_id, int insert_slot);

/// What a paste will make.
struct pasted_insert
{
    /// The plug-in index: a known-list position, or -1 / -2 for the built-ins.
    int plugin_id = 0;
    /// The payload's display name, for the "Pasted " message.
    std::string name;
    /// Empty for the plug-in's default state.
    juce::MemoryBlock state;
};

enum class payload_kind
{
    /// Not a "plugin" payload: the paste does nothing and says nothing.
    other,
    /// A "plugin" payload that names nothing this engine has as the payload says.
    refused,
    accepted
};

struct payload_reading
{
    payload_kind kind = payload_kind::other;
    pasted_insert insert;
};

/// Checks a clipboard reading, without throwing: "kpl_ix" an integer that is
/// -1, -2 or inside `known`; "name" and "state" strings; the state JUCE's
/// base64 of at most max_pasted_state_bytes; an "identifier" (when present a
/// string) must name one of the built-ins or known plug-ins, which then is the
/// one pasted; without it the plug-in at "kpl_ix" must carry the payload's name.
payload_reading read_insert_payload(const std::string& type, const nlohmann::json& data,
                                    const juce::Array<juce::PluginDescription>& known,
                                    const std::vector<juce::PluginDescription>& builtins);

/// Reads the general clipboard of the stage; never throws.
payload_reading read_insert_clipboard(const kiv::stage& stage, const Audio::Context& context);

/// Copies the insert: writes its payload and returns its display name; writes
/// nothing and returns an empty name when the plug-in has no id.
std::string copy_insert_to_clipboard(const kiv::stage& stage, const Audio::Insert& insert,
                                     const std::string& track_id, int insert_slot);

/// Places the plug-in at `slot` through `insert_at(slot, id)` (which makes the
/// insert and may rebuild views), hands it the state and flashes "Pasted " +
/// name; flashes "Wrong plugin type" and changes nothing when the reading is
/// refused or the plug-in does not fit before the insert at `slot` (or at the
/// end). Nothing for another payload. A slot outside 0 to the chain's length
/// is refused. True when an insert was made.
bool paste_insert(kiv::stage& stage, Audio::Channel& channel, int slot, const payload_reading& reading,
                  const std::function<void(int slot, int plugin_id)>& insert_at);

/// The row whose rectangle holds the point (x <= px < x + w, y <= py < y + h), or -1.
int row_at(const std::vector<kiv::trect<double>>& rows, kiv::tpoint<double> point);

/// Where the list's Paste puts an insert for the pointer at `point`: before
/// the row under it when the pointer is in its upper half or exactly in the
/// middle, after it otherwise, and at the top of the list (`offset`, the first
/// slot the list shows) when no row is under it. Rectangles and point in one space.
int list_paste_slot(const std::vector<kiv::trect<double>>& rows, kiv::tpoint<double> point, int offset);

} // namespace event_surface
