#pragma once
// The "add" button at the bottom left of the song window and its popup of
// the five track types; the instrument entry lists the instrument plug-ins.
// A new track goes right below the caret's lane. Main thread only.
#include "audio/track.h"
#include "ui_toolkit/geometry.h"

namespace kiv { class node; }

namespace event_surface {

class arrangement_view;
class surface_node;

/// Adds the button to the view and gives the surface its reference.
void create_add_track_button(kiv::node& view, surface_node& surface);
/// The button's place for a content view `content_height` points high.
kiv::trect<double> add_track_button_bounds(double content_height);
/// Shows the popup at the window point, modally; the chosen entry acts before it returns.
void on_add_track(const kiv::tpoint<double>& point, arrangement_view& view);

/// A track of `type` right below the caret's lane (last when the caret is on
/// the last lane or there are no lanes); the caret follows it.
void add_track_below_caret(arrangement_view& view, Audio::Track::Type type);
/// An instrument track hosting plug-in `plugin`, named after it, below the caret's lane.
void add_instrument_below_caret(arrangement_view& view, int plugin);

} // namespace event_surface
