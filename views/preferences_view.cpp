#include "views/preferences_view.h"

#include "application/app_root.h"
#include "application/application.h"
#include "model/settings_keys.h"
#include "ui_toolkit/checkbox.h"
#include "ui_toolkit/combo_box.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/left_tabs_view.h"
#include "ui_toolkit/name_value_field.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/vbox.h"
#include "views/audio_preferences.h"
#include "views/back_button.h"
#include "views/midi_preferences.h"
#include "views/plugin_preferences.h"
#include "views/section.h"
#include "views/view_colors.h"
#include "views/view_frame.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace views {

namespace {

using kiv::cassowary::linear_expression;

void back()
{
    auto& app = Application::Application::get();
    if (auto* root = dynamic_cast<Application::app_root*>(app.stage()->root()))
        root->menu_screen({});
}

void store(const char* key, bool value)
{
    auto& properties = Application::Application::get().pimpl().properties();
    properties.getUserSettings()->setValue(key, value);
    properties.saveIfNeeded();
}

} // namespace

void setup_general_tab(kiv::vbox& page)
{
    auto& graphics = page.add<section>({ 0, 0 }, "Graphics");
    auto& glow = graphics.body().add<kiv::checkbox>({ 200, 20 });
    glow.label().text("Neon Glow Effect");
    glow.label().color = glow.label_color;
    kiv::dress_as_check_box(glow.box(), glow.label_color);
    glow.box().set_active_silently(settings::glow_enabled);
    glow.update_state();
    // The label stands after the box's glyph, which has its width only now.
    glow.set_bounds(glow.bounds());
    glow.on_toggle = [](bool on) {
        settings::glow_enabled = on;
        store(Utility::settings_keys::neonGlow, on);
    };

    auto& rate = graphics.body().add<kiv::name_value_field<kiv::combo_box>>({ 0, 0 }, "Display Frame Rate");
    auto& choice = rate.value();
    choice.style(tc, kiv::colors::transparent, tc.with_alpha(0x1a), tc.with_alpha(0x1a), 5);
    choice.items(std::array<const char*, 2> { "30fps", "60fps" });
    choice.selection(settings::fps_limited.load() ? 0 : 1);
    choice.on_select = [](int index) {
        settings::fps_limited = index == 0;
        store(Utility::settings_keys::fpsLimited, index == 0);
        return true;
    };
    graphics.body().lay_out();
    page.lay_out();
}

std::shared_ptr<kiv::node> make_preferences_view(kiv::stage& stage, kiv::node* parent)
{
    auto root = std::make_shared<kiv::constraint_layout_node>(stage, parent);
    root->menu_items = { kiv::menu_item_t(
        "Preferences", { kiv::menu_item_t("Back", "<esc>", kiv::icon(0xE5C4), kiv::plain_action(&back)) }) };
    auto& solver = root->solver;
    auto& view = root->layout_rect;
    frame_view(*root, 30.0, 30.0, 1920.0);

    auto& back_button = make_back_button(*root, bg);
    back_button.on_click = &back;
    // Copies: the variables are shared, the vector moves as children are added.
    auto button = root->child_vars.back();
    solver.add_constraint(button.y() == linear_expression(view.y()));
    solver.add_constraint(button.h() == 30.0);
    solver.add_constraint(button.x() + button.w() == linear_expression(view.x()) + view.w());
    solver.add_constraint(button.w() == 60.0);

    auto& tabs = root->add_child<kiv::left_tabs_view>();
    auto area = root->child_vars.back();
    solver.add_constraint(area.x() == linear_expression(view.x()));
    solver.add_constraint(area.y() == linear_expression(button.y()) + button.h() + 10.0);
    solver.add_constraint(area.x() + area.w() == linear_expression(view.x()) + view.w());
    solver.add_constraint(area.y() + area.h() == linear_expression(view.y()) + view.h());

    setup_general_tab(tabs.tab<kiv::vbox>("General"));
    tabs.tab<audio_preferences>("Audio");
    tabs.tab<midi_preferences>("MIDI");
    tabs.tab<plugin_preferences>("Plugins");
    tabs.activate_tab(0);
    return root;
}

} // namespace views
