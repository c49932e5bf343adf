#pragma once
// The small arrow button that leaves a full-window view (About, Preferences).
#include "ui_toolkit/color.h"

namespace kiv { class node; class text_button; }

namespace views {

/// Adds the back button to `parent`: the arrow icon in pale blue, with
/// `pressed` as its pressed fill and border. The caller places it and sets its click.
kiv::text_button& make_back_button(kiv::node& parent, kiv::color pressed);

} // namespace views
