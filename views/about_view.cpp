#include "views/about_view.h"

#include "platform/browser.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "views/back_button.h"
#include "views/purple_button.h"
#include "views/view_colors.h"
#include "views/view_frame.h"

#include <variant>

namespace views {

namespace {

using kiv::cassowary::linear_expression;

constexpr const char* credits =
    "\n\nBrevant VYR2 is built with JUCE, Rubber Band Library, libsamplerate, libsndfile, minimp3, Boost, "
    "cereal, nlohmann/json, GTK, Cairo, Pango, FreeType and Mesa, and shows the Ubuntu, Audiowide and "
    "Material Icons fonts. Thanks to everyone who makes them.";

} // namespace

std::shared_ptr<kiv::constraint_layout_node> make_about_view(kiv::stage& stage, kiv::node* parent,
                                                             std::function<void()> on_close)
{
    auto root = std::make_shared<kiv::constraint_layout_node>(stage, parent);
    auto& solver = root->solver;
    auto& view = root->layout_rect;
    frame_view(*root, 60.0, 60.0, 960.0);

    auto logo_picture = stage.impl->named_image("brevant-logo-blue");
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
    version.text(std::string("Version ") + VYR_VERSION + credits);
    auto text = root->child_vars.back();
    solver.add_constraint(text.x() == linear_expression(view.x()));
    solver.add_constraint(text.y() == linear_expression(logo.y()) + logo.h() + 80.0);
    solver.add_constraint(text.x() + text.w() == linear_expression(view.x()) + view.w());
    solver.add_constraint(text.h() == 20.0);

    auto& license_button = make_purple_button(*root);
    license_button.apply_look(kiv::text_button::normal);
    license_button.label = "License";
    license_button.on_click = [] { qv::launch_browser(license_url); };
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
