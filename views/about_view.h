#pragma once
// The About screen: the logo, the version with the credits, a "License"
// button that opens the licence agreement shipped with the application in the
// browser, and a back button.
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace kiv { class constraint_layout_node; class node; class stage; }

namespace views {

/// The address of the licence agreement among the resources: a file:// URI,
/// empty when the resources hold none.
std::string license_uri();

/// Tells the user something in an alert with one "OK" button: title, text.
using about_alert = std::function<void(const std::string& title, const std::string& text)>;

/// The alert's title and text when no browser opened the licence at `path`
/// (the desktop's `reason`): the user can open the file by hand.
std::pair<std::string, std::string> license_unopened_alert(const std::string& path, const std::string& reason);

/// Builds the About view on `stage`; the caller attaches it. `on_close` runs
/// when the back button is clicked; `tell` shows an alert (the desktop's, when
/// empty). Throws when the stage has no logo image.
std::shared_ptr<kiv::constraint_layout_node> make_about_view(kiv::stage& stage, kiv::node* parent,
                                                             std::function<void()> on_close, about_alert tell = {});

} // namespace views
