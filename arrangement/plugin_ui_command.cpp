// "Show primary plugin UI...": the editor window of the first insert of the
// current track, on top and in front without taking the keyboard focus.
// Built-in instruments have no window of their own.
#include "arrangement/arrangement_view.h"
#include "arrangement/plugin_editor_window.h"
#include "arrangement/plugin_labels.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/track.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

namespace event_surface::commands {

void show_primary_plugin_ui(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().empty())
        return;
    const int lane = view.open_panel_index >= 0 ? view.open_panel_index
                     : arg == -2                ? surface.caret_lane()
                                                : surface.hover_lane();
    auto& track = surface.lanes()[std::size_t(clamp_lane(view, lane))]->track;
    auto* channel = track.channel();
    if (channel == nullptr || channel->inserts.empty())
        return;
    auto& insert = channel->inserts[0];
    if (insert.nativeResource() == nullptr)
        return;
    juce::PluginDescription description = insert.description;
    if (auto* instance = dynamic_cast<juce::AudioPluginInstance*>(insert.nativeResource()))
        instance->fillInPluginDescription(description);
    if (is_builtin(description))
        return;
    // The keys of the gesture that opened it are not held any more once the window is up.
    auto& impl = *view.stage_ptr->impl;
    impl.last_modifier_flags = 0;
    impl.recognizer.clear_state();
    auto* window = plugin_editor_window::window_for(insert.nativeResource(), plugin_editor_window::own_editor,
                                                    track.name());
    window->setAlwaysOnTop(true);
    window->toFront(false);
}

} // namespace event_surface::commands
