#pragma once
// The large glowing purple button of the views ("License" on the about view).
namespace kiv { class node; class text_button; }

namespace views {

/// Adds a text button to `parent` with the purple look; the caller sets its label and click.
kiv::text_button& make_purple_button(kiv::node& parent);

} // namespace views
