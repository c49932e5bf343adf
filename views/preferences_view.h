#pragma once
// The Preferences screen: a Back button and the settings in tabs; "General"
// holds the display switches, which take effect and are stored at once.
#include <memory>

namespace kiv { class left_tabs_view; class node; class stage; class vbox; }

namespace views {

/// Builds the view with its "General" tab shown; the caller attaches it.
/// Back (the button, or Escape through the view's "Preferences" menu) returns
/// to the application's main screen.
std::shared_ptr<kiv::node> make_preferences_view(kiv::stage& stage, kiv::node* parent);

/// Fills the General page: "Neon Glow Effect" and "Display Frame Rate".
void setup_general_tab(kiv::vbox& page);

} // namespace views
