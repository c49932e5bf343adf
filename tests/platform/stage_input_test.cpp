// The stage's real window driven from outside by xdotool under an X server:
// shortcuts typed on the keyboard fire exactly their items, a wheel step
// scrolls a scroll area, and a context menu opened with the right button runs
// the chosen item or closes on a click outside. Skipped without a display.
#include "base/resources.h"
#include "platform/gtk_session.h"
#include "platform/stage_window.h"
#include "tests/support/environment.h"
#include "tests/support/window_driver.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/scroll_area.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kiv;
using vyr::test::run_main_loop_for;
using vyr::test::run_main_loop_until;

namespace {

class StageInput : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto why = vyr::test::why_no_window_driving(); !why.empty())
            GTEST_SKIP() << why;
        const auto r = [](const char* f) { return qv::resource_folder() / f; };
        s = std::make_unique<stage>(r("font_db.dat"), r("font_atlas.png"), r("image_atlas.json"),
                                    r("image_atlas.png"));
        s->exception_handler([this](const std::exception& e) { log.push_back(std::string("error: ") + e.what()); });
        root = s->root(std::make_shared<node>(*s, nullptr));
        root->bounds([](node& n) {
            const auto size = n.stage_ptr->window_content_size();
            return trect<double> {0, 0, size.w, size.h};
        });
        const auto note = [this](const char* what) { return plain_action([this, what] { log.emplace_back(what); }); };
        root->menu_items = {menu_item_t("Save", "<cmd>+s", menu_icon_t {}, note("save")),
                            menu_item_t("Redo", "<shift>+z...", menu_icon_t {}, note("redo")),
                            menu_item_t("Add track", "tn", menu_icon_t {}, note("track")),
                            menu_item_t("Open", "<cmd>+o", menu_icon_t {}, note("open"))};

        list = &root->add_child<scroll_area>();
        list->set_bounds({600, 400, 300, 200});
        list->content().add_child<node>().set_bounds({0, 0, 300, 2000});

        auto& pad = root->add_child<node>();
        pad.set_bounds({100, 400, 200, 200});
        pad.mouse_down = [this, note](const event& e) {
            if (e.button != 1)
                return;
            e.handled = true;
            popup_result = s->popup_menu(e.position, {menu_item_t("First", "", menu_icon_t {}, note("first")),
                                                      menu_separator,
                                                      menu_item_t("Second", "", menu_icon_t {}, note("second"))});
        };

        s->show([this] { kiv::detail::impl_of(*s).window->set_title("stage input test"); });
        ASSERT_TRUE(run_main_loop_until([this] { return platform::frame_counts(*s).frames >= 2; }));
        driver.emplace(*s);
    }

    void TearDown() override { s.reset(); }

    void drive(const std::string& commands) { ASSERT_TRUE(driver->run(commands, std::chrono::seconds(20))); }

    // "mousemove" arguments for a point of the content.
    std::string over(int x, int y) const { return driver->over(x, y); }

    std::unique_ptr<stage> s;
    node* root = nullptr;
    scroll_area* list = nullptr;
    std::vector<std::string> log;
    std::optional<bool> popup_result;
    std::optional<vyr::test::window_driver> driver;
};

TEST_F(StageInput, typed_shortcuts_fire_exactly_their_items)
{
    drive(over(500, 100) + " sleep 0.3 key ctrl+s");
    ASSERT_TRUE(run_main_loop_until([&] { return !log.empty(); }, std::chrono::seconds(5)));
    drive("key t sleep 0.1 key n");
    ASSERT_TRUE(run_main_loop_until([&] { return log.size() >= 2; }, std::chrono::seconds(5)));
    // Shift held while z is pressed three times: the chord and two repetitions.
    drive("keydown shift sleep 0.1 key z sleep 0.1 key z sleep 0.1 key z sleep 0.1 keyup shift");
    ASSERT_TRUE(run_main_loop_until([&] { return log.size() >= 5; }, std::chrono::seconds(5)));
    // Typed on its own, the second key of a sequence or of a chord does nothing.
    drive("key n sleep 0.1 key s sleep 0.1 key z");
    run_main_loop_for(std::chrono::milliseconds(300));
    EXPECT_EQ(log, (std::vector<std::string> {"save", "track", "redo", "redo", "redo"}));
}

TEST_F(StageInput, a_wheel_step_scrolls_the_area_under_the_pointer)
{
    drive(over(700, 500) + " sleep 0.3 click 5");
    EXPECT_TRUE(run_main_loop_until([&] { return list->position.y > 0; }, std::chrono::seconds(5)))
        << "scrolled to " << list->position.y;
    run_main_loop_for(std::chrono::milliseconds(100));
    EXPECT_DOUBLE_EQ(list->position.y, 40) << "a notch moves its whole step, not a trackpad's quarter";
    drive("click 5 click 5 click 4");
    EXPECT_TRUE(run_main_loop_until([&] { return list->position.y == 80; }, std::chrono::seconds(5)))
        << "scrolled to " << list->position.y;
    // Over another node the wheel leaves the area alone.
    const double before = list->position.y;
    drive(over(500, 100) + " sleep 0.3 click 5");
    run_main_loop_for(std::chrono::milliseconds(400));
    EXPECT_DOUBLE_EQ(list->position.y, before);
}

TEST_F(StageInput, hover_ends_when_the_pointer_leaves_the_window)
{
    auto& row = root->add_child<node>();
    row.set_bounds({100, 100, 200, 40});
    row.hover_enter = [](const event& e) { e.handled = true; };
    drive(over(150, 120));
    ASSERT_TRUE(run_main_loop_until([&] { return kiv::detail::impl_of(*s).hover_node == &row; }, std::chrono::seconds(5)));
    EXPECT_FALSE(kiv::detail::impl_of(*s).mouse_over_nodes.empty());
    // Straight out past the window's right edge, with no motion inside in between.
    const auto size = s->window_content_size();
    drive(over(static_cast<int>(size.w) + 40, 120));
    EXPECT_TRUE(run_main_loop_until([&] { return kiv::detail::impl_of(*s).hover_node == nullptr; }, std::chrono::seconds(5)));
    EXPECT_TRUE(kiv::detail::impl_of(*s).mouse_over_nodes.empty());
}

TEST_F(StageInput, a_field_types_what_the_desktops_layout_types)
{
    // Typed for real: AltGr symbols of a German layout, and the second group of
    // a two-group layout switched to while the application runs.
    auto& field = root->add_child<text_node>();
    field.set_bounds({100, 100, 300, 24});
    field.editable = true;
    field.text("", false);
    field.edit();
    const auto switch_layout = [this](const char* arguments) {
        ASSERT_EQ(std::system((std::string("setxkbmap ") + arguments).c_str()), 0) << arguments;
        run_main_loop_for(std::chrono::milliseconds(300)); // GDK hears of the new keymap
    };
    switch_layout("de");
    drive(over(150, 110) + " sleep 0.3 keydown ISO_Level3_Shift key q key 8 keyup ISO_Level3_Shift");
    EXPECT_TRUE(run_main_loop_until([&] { return field.edit_text.size() >= 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(field.edit_text, "@[");

    field.anchor = 0; // selected, so the next key replaces it
    field.caret = 2;
    switch_layout("-layout us,ru");
    // xdotool locks the group a key symbol lives in before pressing its key: the
    // keys of Q and W in the second group, then Q in the first.
    drive("key Cyrillic_shorti Cyrillic_tse sleep 0.2 key q");
    EXPECT_TRUE(run_main_loop_until([&] { return field.edit_text.size() >= 5; }, std::chrono::seconds(5)));
    EXPECT_EQ(field.edit_text, "\xd0\xb9\xd1\x86q"); // йц, then q again
    switch_layout("us");
}

TEST_F(StageInput, a_context_menu_runs_the_chosen_item_and_a_click_outside_closes_it)
{
    drive(over(150, 450) + " sleep 0.3 click 3 sleep 0.6 key Down sleep 0.1 key Down sleep 0.1 key Return");
    ASSERT_TRUE(run_main_loop_until([&] { return popup_result.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(*popup_result);
    EXPECT_EQ(log, (std::vector<std::string> {"second"}));

    popup_result.reset();
    drive(over(150, 450) + " sleep 0.3 click 3 sleep 0.6 " + over(900, 100) + " sleep 0.2 click 1");
    ASSERT_TRUE(run_main_loop_until([&] { return popup_result.has_value(); }, std::chrono::seconds(10)));
    EXPECT_FALSE(*popup_result);
    EXPECT_EQ(log, (std::vector<std::string> {"second"})) << "nothing chosen";
}

GtkWidget* nth_child(GtkWidget* container, guint n)
{
    GList* children = gtk_container_get_children(GTK_CONTAINER(container));
    GtkWidget* child = static_cast<GtkWidget*>(g_list_nth_data(children, n));
    g_list_free(children);
    return child;
}

TEST_F(StageInput, the_main_menu_runs_its_items_after_closing_and_survives_a_rebuild_from_one)
{
    auto* bar = static_cast<GtkWidget*>(platform::menu_bar(*s));
    EXPECT_FALSE(gtk_widget_get_visible(bar)) << "hidden until the application fills it";
    auto disabled = menu_item_t("Export", "", menu_icon_t {}, plain_action([this] { log.emplace_back("export"); }),
                                false);
    std::function<void()> rebuild;
    const auto file_menu = [&] {
        return menu_item_t("", {menu_item_t("File", {menu_item_t("Rebuild", "<cmd>+r", menu_icon_t {},
                                                                 plain_action([&] { rebuild(); })),
                                                     menu_separator, disabled})});
    };
    rebuild = [&] {
        log.emplace_back("rebuild");
        s->system_menu(file_menu());
    };
    s->system_menu(file_menu());
    ASSERT_TRUE(gtk_widget_get_visible(bar));
    GtkWidget* file = nth_child(bar, 0);
    GtkWidget* entries = gtk_menu_item_get_submenu(GTK_MENU_ITEM(file));
    ASSERT_NE(entries, nullptr);
    EXPECT_FALSE(gtk_widget_get_sensitive(nth_child(entries, 2))) << "a disabled item is shown disabled";

    gtk_menu_item_activate(GTK_MENU_ITEM(nth_child(entries, 0)));
    EXPECT_TRUE(log.empty()) << "the item runs once the menu has closed";
    ASSERT_TRUE(run_main_loop_until([&] { return !log.empty(); }, std::chrono::seconds(5)));
    run_main_loop_for(std::chrono::milliseconds(100));
    EXPECT_EQ(log, (std::vector<std::string> {"rebuild"}));
    EXPECT_NE(nth_child(bar, 0), file) << "rebuilt by its own item";

    // Opening the menu while text is edited hands the focus back.
    auto& before = root->add_child<node>();
    s->focus(before);
    auto& field = root->add_child<text_node>();
    s->focus(field);
    file = nth_child(bar, 0);
    gtk_menu_shell_select_item(GTK_MENU_SHELL(bar), file);
    gtk_widget_show(gtk_menu_item_get_submenu(GTK_MENU_ITEM(file)));
    run_main_loop_for(std::chrono::milliseconds(100));
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, &before);

    s->system_menu(menu_item_t("", std::vector<menu_item_t> {}));
    EXPECT_FALSE(gtk_widget_get_visible(bar));
}

} // namespace
