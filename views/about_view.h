#pragma once
// The About screen: the logo, the version with the credits, a "License"
// button that opens the licence agreement shipped with the application in the
// browser, and a back button.
#include <functional>
#include <memory>
#include <string>

namespace kiv { class constraint_layout_node; class node; class stage; }

namespace views {

/// The address of the licence agreement among the resources: a file:// URI,
/// empty when the resources hold none.
std::string license_uri();

/// Builds the About view on `stage`; the caller attaches it. `on_close` runs
/// when the back button is clicked. Throws when the stage has no logo image.
std::shared_ptr<kiv::constraint_layout_node> make_about_view(kiv::stage& stage, kiv::node* parent,
                                                             std::function<void()> on_close);

} // namespace views
