#include "views/about_view.h"

#include "base/resources.h"
#include "platform/browser.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "views/back_button.h"
#include "views/build_credits.h"
#include "views/purple_button.h"
#include "views/view_colors.h"
#include "views/view_frame.h"

#include <juce_core/juce_core.h>

#include <variant>

namespace views {

namespace {

using kiv::cassowary::linear_expression;

/// "Version ", the version, and after an empty line the credits of what the build links.
std::string version_text()
{
    std::string text = "Version ";
    text.append(VYR_VERSION)
        .append("\n\n" VYR_PRODUCT_NAME " is built with ")
        .append(build_credits)
        .append(", and shows the Ubuntu, Audiowide and Material Icons fonts. Thanks to everyone who makes them.");
    return text;
}

} // namespace

std::string license_uri()
{
    const std::string path = qv::resource_path("license", "html");
    return path.empty() ? std::string() : juce::URL(juce::File(path)).toString(false).toStdString();
}

std::pair<std::string, std::string> license_unopened_alert(const std::string& path, const std::string& reason)
{
    return { "Unable to Open the License",
             "No web browser opened the licence agreement (" + reason + "). It is the file \"" + path
                 + "\", which you can open with any web browser or text editor." };
}

std::shared_ptr<kiv::constraint_layout_node> make_about_view(kiv::stage& stage, kiv::node* parent,
                                                             std::function<void()> on_close, about_alert tell)
{
    if (!tell)
        tell = [](const std::string& title, const std::string& text) {
            kiv::show_alert(title, text, kiv::alert_style::informational, { "OK" }, [](kiv::alert_button) {});
        };
    auto root = std::make_shared<kiv::constraint_layout_node>(stage, parent);
    auto& solver = root->solver;
    auto& view = root->layout_rect;
    frame_view(*root, 60.0, 60.0, 960.0);

    auto logo_picture = stage.named_image("brevant-logo-blue");
    std::get<kiv::named_image_t>(logo_picture).color = kiv::colors::white;
    root->add_child<kiv::image_node>(logo_picture);
    // A copy: the variables are shared, the vector moves as children are added.
    auto logo = root->child_vars.back();
    solver.add_constraint(logo.y() == linear_expression(view.y()));
    solver.add_constraint(logo.x() == linear_expression(view.x()));
    solver.add_constraint(logo.w() == 250.0);
    solver.add_constraint(logo.h() == 17.0);

    auto& version = root->add_child<kiv::text_node>();
    version.font("Ubuntu Regular").size(18);
    version.color = kiv::colors::vantor_blue;
    version.multiline = true;
    version.text(version_text());
    auto text = root->child_vars.back();
    solver.add_constraint(text.x() == linear_expression(view.x()));
    solver.add_constraint(text.y() == linear_expression(logo.y()) + logo.h() + 80.0);
    solver.add_constraint(text.x() + text.w() == linear_expression(view.x()) + view.w());
    solver.add_constraint(text.h() == 20.0);

    auto& license_button = make_purple_button(*root);
    license_button.apply_look(kiv::text_button::normal);
    license_button.label = "License";
    license_button.on_click = [tell] {
        const auto uri = license_uri();
        if (uri.empty())
            return;
        qv::launch_browser(uri, [tell, path = qv::resource_path("license", "html")](const std::string& reason) {
            const auto [title, text] = license_unopened_alert(path, reason);
            tell(title, text);
        });
    };
    auto license = root->child_vars.back();
    solver.add_constraint(license.y() == linear_expression(text.y()) + text.h() + 130.0);
    solver.add_constraint(license.h() == 120.0);
    solver.add_constraint(license.x() == linear_expression(view.x()));
    solver.add_constraint(license.w() == linear_expression(view.w()) * 0.5 - 15.0);

    auto& back_button = make_back_button(*root, bg_color());
    back_button.on_click = std::move(on_close);
    auto back = root->child_vars.back();
    solver.add_constraint(back.y() == linear_expression(logo.y()));
    solver.add_constraint(back.h() == 30.0);
    solver.add_constraint(back.x() + back.w() == linear_expression(view.x()) + view.w());
    solver.add_constraint(back.w() == 60.0);
    return root;
}

} // namespace views
