#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/checkbox.h"
#include "ui_toolkit/combo_box.h"
#include "ui_toolkit/left_tabs_view.h"
#include "ui_toolkit/list_box.h"
#include "ui_toolkit/name_value_field.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/vbox.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace {

struct forms_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
};

// A node that grows itself to 50 high whatever it is given.
struct growing_node : node
{
    using node::node;
    void set_bounds(const trect<double>& r) noexcept override { node::set_bounds({r.x, r.y, r.w, 50}); }
};

} // namespace

TEST_F(forms_fixture, vbox_stacks_with_gaps_and_no_trailing_gap)
{
    auto& box = root.add_child<vbox>();
    box.add<node>({100, 30});
    node& second = box.add<node>({60, 40});
    EXPECT_EQ(second.bounds(), (trect<double> {0, 40, 60, 40}));
    EXPECT_EQ(box.bounds().h, 80);
    EXPECT_EQ(box.bounds().w, 100);
    box.add<growing_node>({10, 10});
    node& last = box.add<node>({10, 10});
    EXPECT_EQ(last.bounds().y, 80 + 10 + 50 + 10) << "placed below the height the child gave itself";
}

TEST_F(forms_fixture, list_box_rows_fill_its_width)
{
    auto& list = root.add_child<list_box<text_node>>();
    list.border_width = 1;
    list.corner_radius = 4;
    auto& a = list.add_row();
    a.set_bounds({0, 0, 10, 14});
    auto& b = list.add_row();
    b.set_bounds({0, 0, 10, 20});
    list.set_bounds({10, 20, 200, 100});
    EXPECT_EQ(list.scroller().bounds(), (trect<double> {11, 24, 198, 92}));
    EXPECT_EQ(a.bounds(), (trect<double> {5, 2, 190, 14}));
    EXPECT_EQ(b.bounds(), (trect<double> {5, 18, 190, 20}));
    EXPECT_EQ(list.rows().bounds().h, 40);
    EXPECT_FALSE(list.scroller().scroll_horizontal);
    EXPECT_FALSE(list.scroller().horizontal_lane().visible);
}

TEST_F(forms_fixture, name_value_field_reports_what_it_shows)
{
    auto& field = root.add_child<name_value_field<node>>(std::string("Buffer"));
    field.value().set_bounds({120, 0, 118, 25});
    field.set_bounds({300, 300, 1, 1});
    EXPECT_EQ(field.bounds(), (trect<double> {300, 300, 238, 25}));
    EXPECT_EQ(field.label().alignment, 7);
    EXPECT_EQ(field.label().text_value, "Buffer");

    auto& combo_field = root.add_child<name_value_field<combo_box>>(std::string("Device"));
    EXPECT_EQ(combo_field.value().bounds(), (trect<double> {120, 0, 118, 25}));
}

TEST_F(forms_fixture, tabs_activate_one_page_at_a_time)
{
    auto& tabs = root.add_child<left_tabs_view>();
    std::vector<vbox*> pages;
    for (const char* name : {"General", "Audio", "MIDI"})
        pages.push_back(&tabs.tab<vbox>(name));
    const double bh = 1.0 * 50 + 22;
    EXPECT_EQ(tabs.button(2).bounds(), (trect<double> {22, 2 * bh, 201, bh}));
    EXPECT_TRUE(tabs.button(0).active());
    EXPECT_TRUE(pages[0]->visible);
    EXPECT_FALSE(pages[1]->visible);

    auto& third = tabs.button(2);
    const auto r = third.label(0).local_to_global(third.label(0).bounds());
    const event click = test::pointer_event(event_type::mouse_click, r.x + 1, r.y + 1);
    third.on_mouse_down(click);
    third.on_mouse_click(click);
    EXPECT_TRUE(third.active());
    EXPECT_FALSE(tabs.button(0).active());
    EXPECT_FALSE(tabs.button(1).active());
    EXPECT_TRUE(pages[2]->visible && pages[2]->interactive_flag);
    EXPECT_FALSE(pages[0]->visible || pages[1]->visible);
    EXPECT_TRUE(tabs.page(2).scroll_vertical);

    third.on_mouse_down(click);
    third.on_mouse_click(click);
    EXPECT_TRUE(third.active()) << "clicking the active tab keeps it active";
    EXPECT_TRUE(pages[2]->visible);

    pages[2]->add<node>({100, 40});
    tabs.set_bounds({0, 0, 800, 600});
    EXPECT_FALSE(tabs.page(2).scroll_vertical) << "short content loses its vertical scrolling";
    tabs.activate_tab(2);
    EXPECT_TRUE(tabs.page(2).scroll_vertical);
}

TEST_F(forms_fixture, combo_box_pops_up_its_items_and_asks_before_choosing)
{
    auto& combo = root.add_child<combo_box>();
    combo.set_bounds({100, 100, 118, 25});
    combo.items(std::vector<int> {44100, 48000, 96000});
    EXPECT_EQ(combo.label().text_value, "44100");
    std::vector<int> asked;
    bool accept = false;
    combo.on_select = [&](int i) {
        asked.push_back(i);
        return accept;
    };
    combo.pop_up_menu();
    auto backdrop = kiv::detail::impl_of(*s).current_popup.lock();
    ASSERT_TRUE(backdrop);
    auto& list = static_cast<list_box<text_button>&>(*backdrop->children.at(0));
    EXPECT_EQ(list.bounds(), (trect<double> {100, 125, 118, 3 * (14 + 2) + 4.0}));
    ASSERT_EQ(list.rows().children.size(), 3u);
    auto& second = static_cast<text_button&>(*list.rows().children[1]);
    EXPECT_EQ(second.label, "48000");

    second.on_mouse_enter(event {});
    second.on_mouse_down(event {});
    second.on_mouse_click(event {});
    EXPECT_EQ(asked, std::vector<int> {1});
    EXPECT_EQ(combo.label().text_value, "44100") << "refused: the label stays";
    EXPECT_EQ(backdrop->parent, nullptr) << "but the pop-up closes";

    accept = true;
    combo.items(std::vector<std::string> {"a", "a much longer device name than the box"});
    combo.pop_up_menu();
    auto& wide = static_cast<list_box<text_button>&>(*kiv::detail::impl_of(*s).current_popup.lock()->children.at(0));
    EXPECT_GT(wide.bounds().w, 118);
    auto& choice = static_cast<text_button&>(*wide.rows().children[1]);
    choice.on_mouse_enter(event {});
    choice.on_mouse_down(event {});
    choice.on_mouse_click(event {});
    EXPECT_EQ(combo.label().text_value, "a much longer device name than the box");

    combo.items(std::vector<std::string> {});
    EXPECT_EQ(combo.label().text_value, "");
    EXPECT_THROW(combo.selection(3), std::out_of_range);
}

TEST_F(forms_fixture, combo_box_borders_follow_the_pointer)
{
    auto& combo = root.add_child<combo_box>();
    combo.style(colors::grey, colors::transparent, colors::grey.with_alpha(0x1a), colors::transparent, 5);
    combo.on_mouse_enter(event {});
    EXPECT_EQ(combo.border_color, colors::white) << "the hover shade of grey";
    combo.on_mouse_down(event {});
    EXPECT_EQ(combo.border_color, pressed_shade(colors::grey));
    combo.on_mouse_exit(event {});
    EXPECT_EQ(combo.border_color, colors::grey);
}

TEST_F(forms_fixture, check_box_toggles_from_its_label_too)
{
    auto& box = root.add_child<checkbox>();
    std::vector<bool> values;
    box.on_toggle = [&](bool v) { values.push_back(v); };
    box.set_bounds({10, 10, 200, 20});
    const event click = test::pointer_event(event_type::mouse_click, 150, 15);
    box.label().on_mouse_down(click);
    box.label().on_mouse_click(click);
    EXPECT_EQ(values, std::vector<bool> {true});
    EXPECT_EQ(box.box().label(1).text_value, "\xEE\xA0\xB4") << "hover shows the checked icon";
    box.box().on_mouse_down(click);
    box.box().on_mouse_click(click);
    EXPECT_EQ(values, (std::vector<bool> {true, false}));

    box.on_toggle = nullptr;
    EXPECT_THROW(box.box().active(true), std::bad_function_call);
}

TEST_F(forms_fixture, check_button_reports_each_value)
{
    std::vector<bool> values;
    auto& b = add_check_button(root, [&](bool v) { values.push_back(v); });
    EXPECT_EQ(b.label(0).font_name, "Material Icons Regular");
    EXPECT_EQ(b.label(3).text_value, "\xEE\xA0\xB4");
    b.active(true);
    EXPECT_EQ(values, std::vector<bool> {true});
    EXPECT_EQ(b.label(2).text_value, "\xEE\xA0\xB4");
}
