// The root view: one screen at a time, the menu bar rebuilt around the
// screen's menus, the About screen and back, and the window frame kept in
// the settings.
#include "application/app_root.h"
#include "application/application.h"
#include "application/settings.h"
#include "application/window_frame.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_button.h"

#include <gtest/gtest.h>

namespace {

using Application::restorable_window_rect;
using kiv::trect;

TEST(WindowFrame, IsWrittenAsFourNumbersAndRestoredOnlyWhenEnoughOfItIsOnScreen)
{
    EXPECT_EQ(Application::window_rect_text({ 100, 200, 1280, 800 }), "100,200,1280,800");
    EXPECT_EQ(Application::window_rect_text({ 0.5, -3, 640.25, 480 }), "0.5,-3,640.25,480");

    const kiv::tsize<double> screen { 1920, 1080 };
    struct Case { const char* text; bool restored; };
    for (const auto c : { Case { "100,100,640,480", true }, Case { "100,100,639,800", false },
                          Case { "100,100,640,479", false }, Case { "1870,100,640,480", false },
                          Case { "1869,100,640,480", true }, Case { "-590,100,640,480", false },
                          Case { "-589,100,640,480", true }, Case { "100,1030,640,480", false },
                          Case { "100;100;640;480", true }, Case { " 100 , 100 x640/480", true },
                          Case { "100,100,640", false }, Case { "", false }, Case { "a,b,c,d", false },
                          Case { "100,100,inf,480", false }, Case { "nan,100,640,480", false } })
        EXPECT_EQ(restorable_window_rect(c.text, screen).has_value(), c.restored) << c.text;
    EXPECT_EQ(*restorable_window_rect("10,20,700,500", screen), (trect<double> { 10, 20, 700, 500 }));
    EXPECT_FALSE(restorable_window_rect("100,100,640,480", {}).has_value()) << "no screen: nothing fits";
}

struct RootView : testing::Test
{
    RootView()
    {
        Application::Application::get().pimpl().initialize();
        auto& s = stage();
        root = static_cast<Application::app_root*>(s.root(std::make_shared<Application::app_root>(s, nullptr)));
        root->terminate = [this] { ++terminated; };
    }
    ~RootView() override { Application::Application::destroy(); }

    static kiv::stage& stage() { return *Application::Application::get().stage(); }

    std::vector<std::string> barTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& menu : root->menu_items)
            titles.push_back(menu.text);
        return titles;
    }

    Application::app_root* root = nullptr;
    int terminated = 0;
};

TEST_F(RootView, ShowsOneScreenAndBuildsTheMenuBarAroundItsMenus)
{
    const auto items = [](const kiv::menu_item_t& menu) {
        std::vector<std::pair<std::string, std::string>> result;
        for (const auto& item : menu.children)
            result.emplace_back(item.text, item.gesture);
        return result;
    };
    using Items = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(items(root->application_menu()),
              (Items { { "About...", "" }, { "--", "" }, { "Check for updates...", "" },
                       { "Preferences...", "<cmd>+<comma>" }, { "--", "" }, { "Quit Brevant VYR2", "<cmd>+q" } }));
    EXPECT_EQ(items(root->window_menu()), (Items { { "Enter Full Screen", "<cmd>+<alt>+f|<f11>" },
                                                   { "Minimize", "<cmd>+m" }, { "Zoom", "" } }));
    EXPECT_EQ(items(root->help_menu()), (Items { { "Documentation", "" }, { "Tutorial Videos", "" } }));

    // A screen with a menu of its own gets it between the application's menus and Window.
    struct screen_with_menu : kiv::node
    {
        using kiv::node::node;
        std::vector<kiv::menu_item_t> menu() override
        {
            return { kiv::menu_item_t("Edit", std::vector<kiv::menu_item_t> {}) };
        }
    };
    auto screen = std::make_shared<screen_with_menu>(stage(), root);
    auto* shown = screen.get();
    root->content(std::move(screen));
    EXPECT_EQ(barTitles(), (std::vector<std::string> { "Brevant VYR2", "File", "Edit", "Window", "Help" }));
    // The same screen again: still the one child.
    root->content(std::shared_ptr<kiv::node>(root->children.front()));
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children.front().get(), shown);
}

TEST_F(RootView, QuitStoresTheFrameAndEndsTheRun)
{
    // Without a song there is nothing to ask about.
    Application::settings::save_string("windowRect", "");
    EXPECT_TRUE(root->quit());
    EXPECT_EQ(terminated, 1);
    // Without a window the frame is four zeros, which the next start ignores.
    EXPECT_EQ(Application::settings::load_string("windowRect"), "0,0,0,0");
    // The settings file outlives this test within the run.
    Application::settings::user().removeValue("windowRect");
}

} // namespace
