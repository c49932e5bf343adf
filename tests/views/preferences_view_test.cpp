// The Preferences screen: its layout, the General tab's switches stored at
// once, and Back (button or Escape) to the main screen.
#include "application/app_root.h"
#include "application/application.h"
#include "application/settings.h"
#include "ui_toolkit/checkbox.h"
#include "ui_toolkit/combo_box.h"
#include "ui_toolkit/left_tabs_view.h"
#include "ui_toolkit/name_value_field.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_toggle_button.h"
#include "ui_toolkit/vbox.h"
#include "views/preferences_view.h"
#include "views/section.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

namespace {

struct PreferencesView : testing::Test
{
    PreferencesView()
    {
        Application::Application::get().pimpl().initialize();
        root = static_cast<Application::app_root*>(
            stage().root(std::make_shared<Application::app_root>(stage(), nullptr)));
        root->menu_screen({});
        main = root->children.front().get();
        open_preferences();
    }
    /// Back to the main screen, then Preferences again.
    void reopen()
    {
        root->menu_screen({});
        open_preferences();
    }
    /// The Preferences... item of the application menu.
    void open_preferences()
    {
        for (const auto& item : root->application_menu().children)
            if (item.text == "Preferences...")
                item.handler.invoke({});
        view = root->children.front().get();
    }
    ~PreferencesView() override { Application::Application::destroy(); }

    static kiv::stage& stage() { return *Application::Application::get().stage(); }
    kiv::left_tabs_view& tabs() const { return dynamic_cast<kiv::left_tabs_view&>(*view->children.at(1)); }
    views::section& graphics() const
    {
        auto& page = dynamic_cast<kiv::vbox&>(*tabs().page(0).content().children.at(0));
        return dynamic_cast<views::section&>(*page.children.at(0));
    }
    static bool stored(const char* key) { return Application::settings::user().getBoolValue(key, false); }

    Application::app_root* root = nullptr;
    kiv::node* main = nullptr;
    kiv::node* view = nullptr;
};

TEST_F(PreferencesView, IsCentredWithTheBackButtonTopRightAndTheTabsBelow)
{
    ASSERT_NE(view, main);
    struct Case { double width; kiv::trect<double> view, back, tabs; };
    for (const auto& c : { Case { 2100, { 90, 30, 1920, 740 }, { 1950, 30, 60, 30 }, { 90, 70, 1920, 700 } },
                           Case { 1200, { 30, 30, 1140, 740 }, { 1110, 30, 60, 30 }, { 30, 70, 1140, 700 } } })
    {
        kiv::detail::impl_of(stage()).content_resized({ c.width, 800 });
        kiv::detail::impl_of(stage()).update();
        EXPECT_EQ(view->bounds(), c.view) << c.width;
        EXPECT_EQ(view->children.at(0)->bounds(), c.back) << c.width;
        EXPECT_EQ(view->children.at(1)->bounds(), c.tabs) << c.width;
    }
    // Its menu: "Preferences" with Back on Escape, between the application's menus and Window.
    std::vector<std::string> bar;
    for (const auto& menu : root->menu_items)
        bar.push_back(menu.text);
    EXPECT_EQ(bar, (std::vector<std::string> { "Brevant VYR2", "File", "Preferences", "Window", "Help" }));
    const auto& back = root->menu_items[2].children.at(0);
    EXPECT_EQ(back.text, "Back");
    EXPECT_EQ(back.gesture, "<esc>");
    back.handler.invoke({});
    EXPECT_EQ(root->children.front().get(), main);
}

TEST_F(PreferencesView, HasItsFourTabsAndAlwaysOpensOnGeneral)
{
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i)
        titles.push_back(tabs().button(i).label(0).text_value);
    EXPECT_EQ(titles, (std::vector<std::string> { "General", "Audio", "MIDI", "Plugins" }));
    EXPECT_TRUE(tabs().button(0).active());
    tabs().activate_tab(3);
    reopen();
    EXPECT_TRUE(tabs().button(0).active());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(tabs().button(i).active()) << i;
}

TEST_F(PreferencesView, GeneralSwitchesTakeEffectAndAreStoredAtOnce)
{
    auto& rows = graphics().body();
    auto& glow = dynamic_cast<kiv::checkbox&>(*rows.children.at(0));
    EXPECT_EQ(glow.label().text_value, "Neon Glow Effect");
    // Readable: the label in the preferences' text colour, the box an icon-font glyph.
    EXPECT_EQ(glow.label().color, kiv::color(0xff7589a0u));
    EXPECT_EQ(glow.box().label(0).font_name, "Material Icons Regular");
    EXPECT_EQ(glow.box().label(3).font_size, 18);
    EXPECT_EQ(glow.box().active(), settings::glow_enabled);
    const bool wasGlowing = settings::glow_enabled;
    glow.on_toggle(!wasGlowing);
    EXPECT_EQ(settings::glow_enabled, !wasGlowing);
    EXPECT_EQ(stored("neonGlow"), !wasGlowing);
    // The file holds it already: read back from disk.
    const auto file = Application::settings::user().getFile().loadFileAsString();
    EXPECT_TRUE(file.contains(juce::String("name=\"neonGlow\" val=\"") + (wasGlowing ? "0" : "1") + "\"")) << file;

    auto& rate = dynamic_cast<kiv::name_value_field<kiv::combo_box>&>(*rows.children.at(1));
    EXPECT_EQ(rate.label().text_value, "Display Frame Rate");
    settings::fps_limited = true;
    ASSERT_TRUE(rate.value().on_select(1)); // "60fps"
    EXPECT_FALSE(settings::fps_limited.load());
    EXPECT_FALSE(Application::settings::user().getBoolValue("fpsLimited", true));
    ASSERT_TRUE(rate.value().on_select(0)); // "30fps"
    EXPECT_TRUE(settings::fps_limited.load());
    EXPECT_TRUE(Application::settings::user().getBoolValue("fpsLimited", false));
    ASSERT_TRUE(rate.value().on_select(1));

    // Reopened, the view shows what was stored.
    reopen();
    auto& again = graphics().body();
    EXPECT_EQ(dynamic_cast<kiv::checkbox&>(*again.children.at(0)).box().active(), !wasGlowing);
    EXPECT_EQ(dynamic_cast<kiv::name_value_field<kiv::combo_box>&>(*again.children.at(1)).value().label().text_value,
              "60fps");
    settings::glow_enabled = wasGlowing;
}

} // namespace
