#include "arrangement/panel/cable_menu.h"

#include "application/document.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"

#include <algorithm>
#include <mutex>

namespace event_surface {

namespace {

bool has_cable_between(const Audio::Terminal& source, const Audio::Terminal& destination)
{
    for (const auto* cable : destination.cables)
        if (cable != nullptr && cable->source == &source && cable->destination == &destination)
            return true;
    return false;
}

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

Audio::TerminalBay& hardware_bay(Audio::Patchbay& patchbay, int track_type, bool input)
{
    if (input)
        return track_type == Audio::Track::audio ? patchbay.audioInputs : patchbay.midiInputs;
    return track_type == Audio::Track::midi ? patchbay.midiOutputs : patchbay.audioOutputs;
}

kiv::menu_item_t entry(std::string text, bool enabled, cable_connect connect, Audio::Terminal* source,
                       Audio::Terminal* destination)
{
    return kiv::menu_item_t(
        std::move(text), "", {},
        kiv::gesture_step([connect = std::move(connect), source, destination](kiv::handler::state s) {
            connect(s.event.modifiers, *source, *destination);
            return s;
        }),
        enabled);
}

} // namespace

Audio::Terminal* own_terminal(const Audio::Track& track, bool input)
{
    auto* channel = track.channel();
    if (channel == nullptr)
        return nullptr;
    const int type = track.trackType();
    if (input)
        return type == Audio::Track::audio ? channel->audioInputs.at(0) : channel->midiInputs.at(0);
    return type == Audio::Track::audio || type == Audio::Track::instrument ? channel->audioOutputs.at(0)
                                                                             : channel->midiOutputs.at(0);
}

Audio::Terminal* other_track_terminal(const Audio::Track& other, bool input)
{
    auto* channel = other.channel();
    if (channel == nullptr)
        return nullptr;
    const int type = other.trackType();
    if (input)
        return type == Audio::Track::midi ? channel->midiOutputs.at(0) : channel->audioOutputs.at(0);
    return type == Audio::Track::audio ? channel->audioInputs.at(0) : channel->midiInputs.at(0);
}

bool section_accepts(int panel_type, bool input, int other_type)
{
    using T = Audio::Track;
    switch (panel_type)
    {
    case T::audio: return input ? (other_type == T::audio || other_type == T::instrument) : other_type == T::audio;
    case T::instrument: return input ? other_type == T::midi : other_type == T::audio;
    case T::midi: return input ? other_type == T::midi : (other_type == T::midi || other_type == T::instrument);
    default: return false;
    }
}

std::string hardware_display_name(const Audio::Terminal& terminal)
{
    // Deliberately the hardware name where the user's name is empty: an entry
    // or row with no text could not be told from its neighbours or chosen.
    const std::string shown = Audio::display_name(terminal);
    return shown.empty() ? terminal.name() : shown;
}

std::string missing_end_name(const std::string& cable_name, bool input)
{
    std::string side = cable_name;
    if (input)
        if (const auto arrow = cable_name.find(" -> "); arrow != std::string::npos)
            side = cable_name.substr(0, arrow);
    const auto underscore = side.rfind('_');
    return underscore == std::string::npos ? side : side.substr(underscore + 1);
}

std::string other_end_name(const Audio::Cable& cable, bool input)
{
    const Audio::Terminal* end = input ? cable.source : cable.destination;
    if (end != nullptr)
    {
        if (auto* channel = dynamic_cast<const Audio::Channel*>(end->owner()))
            if (const auto* track = channel->track.load())
                return track->name();
        return hardware_display_name(*end);
    }
    const std::string& remembered = input ? cable.missingSourceTerminalName : cable.missingDestTerminalName;
    if (!remembered.empty())
    {
        // An empty user name shows the remembered hardware name, as above.
        const auto entry = Audio::Patchbay::userOverride(remembered);
        return entry.name.empty() ? remembered : entry.name;
    }
    return missing_end_name(cable.name(), input);
}

std::vector<kiv::menu_item_t> make_add_cable_menu(bool input, Audio::Track& track, Audio::Patchbay& patchbay,
                                                  cable_connect connect, midi_input_enabled enabled)
{
    std::vector<kiv::menu_item_t> items;
    Audio::Terminal* own = own_terminal(track, input);
    if (own == nullptr)
        return items;
    const int type = track.trackType();
    for (auto& held : hardware_bay(patchbay, type, input))
    {
        Audio::Terminal& hw = *held;
        if (input && hw.terminalType == Audio::Terminal::midi && hw.hwIoIx >= 0 && enabled && !enabled(hw))
            continue;
        Audio::Terminal* source = input ? &hw : own;
        Audio::Terminal* destination = input ? own : &hw;
        items.push_back(entry(hardware_display_name(hw), !has_cable_between(*source, *destination), connect, source,
                              destination));
    }

    std::vector<Audio::Track*> tracks;
    if (auto* song = track.document())
    {
        const std::lock_guard lock(song->tracks.mutex);
        for (auto& t : song->tracks)
            tracks.push_back(t.get());
    }
    std::stable_sort(tracks.begin(), tracks.end(),
                     [](const Audio::Track* a, const Audio::Track* b) { return upper(a->name()) < upper(b->name()); });
    std::vector<kiv::menu_item_t> children;
    for (auto* other : tracks)
    {
        Audio::Terminal* theirs = other_track_terminal(*other, input);
        Audio::Terminal* source = input ? theirs : own;
        Audio::Terminal* destination = input ? own : theirs;
        const bool on = other != &track && theirs != nullptr && section_accepts(type, input, other->trackType())
                        && !has_cable_between(*source, *destination);
        if (theirs == nullptr)
            source = destination = own;
        children.push_back(entry(other->name(), on, connect, source, destination));
    }
    items.emplace_back("Tracks", std::move(children));
    return items;
}

std::vector<Audio::Cable*> cables_replaced_by(std::uint32_t modifiers, Audio::Terminal& own, Audio::Terminal& other)
{
    Audio::Terminal* from = nullptr;
    if (modifiers & (kiv::modifier::control | kiv::modifier::option))
        from = &own;
    else if ((modifiers & kiv::modifier::command) && other.hwIoIx < 0)
        from = &other;
    std::vector<Audio::Cable*> removed;
    if (from == nullptr)
        return removed;
    for (auto it = from->cables.end(); it != from->cables.begin();)
    {
        Audio::Cable* cable = *--it;
        if (cable != nullptr && cable->source != nullptr && cable->destination != nullptr)
            removed.push_back(cable);
    }
    return removed;
}

} // namespace event_surface
