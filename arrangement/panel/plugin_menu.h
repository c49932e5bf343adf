#pragma once
// The one place the user chooses a plug-in: the built-in instruments, a
// separator, then one submenu per manufacturer of the known plug-ins. The
// caller decides what is offered (the filter) and what a choice does
// (on_pick, given the plug-in index: a known-list position, or -1 and -2
// for the built-ins). Built anew on every call, so a finished scan shows at once.
#include "arrangement/panel/plugin_filters.h"
#include "ui_toolkit/menu_item.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace kiv { class stage; }
namespace Audio { class Context; }

namespace event_surface {

/// The menu over explicit lists: `known` in known-list order, `builtins` the
/// built-in descriptions (the first two are offered, as -1 and -2). Group
/// titles come from the last plug-in of the group in list order, accepted or
/// not; submenus are sorted by text case-sensitively. Main thread.
std::vector<kiv::menu_item_t> make_add_fx_menu(const kiv::stage& stage, std::function<void(int)> on_pick,
                                               plugin_filter filter,
                                               const juce::Array<juce::PluginDescription>& known,
                                               const std::vector<juce::PluginDescription>& builtins);

/// The menu over an engine's known plug-ins and built-ins. Main thread.
std::vector<kiv::menu_item_t> make_add_fx_menu(const kiv::stage& stage, std::function<void(int)> on_pick,
                                               plugin_filter filter, const Audio::Context& engine);

/// The menu over the application's engine (empty but for the separator before it runs). Main thread.
std::vector<kiv::menu_item_t> make_add_fx_menu(const kiv::stage& stage, std::function<void(int)> on_pick,
                                               plugin_filter filter);

} // namespace event_surface
