// "Show primary plugin UI..." opens no window for a built-in instrument or
// a track without inserts.
#include "arrangement/panel/plugin_editor_window.h"
#include "arrangement/song_commands.h"
#include "tests/support/surface_harness.h"

#include <gtest/gtest.h>

namespace {

using Track = Audio::Track;
using vyr::test::surface_harness;

TEST(PluginUiCommand, ABuiltInInstrumentOrAnEmptyChainOpensNothing)
{
    surface_harness h({ Track::instrument, Track::audio });
    h.lane(0).add_insert("Test Note");
    auto& view = *h.surface().view();
    const auto before = event_surface::plugin_editor_window::active_plugin_editor_windows.size();
    for (const int lane : { 0, 1 })
    {
        h.surface().caret(lane, 0);
        event_surface::commands::show_primary_plugin_ui(view, -2);
        EXPECT_EQ(event_surface::plugin_editor_window::active_plugin_editor_windows.size(), before) << lane;
    }
}

} // namespace
