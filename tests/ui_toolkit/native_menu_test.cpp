// What the toolkit decides of native menus without showing one: the entries'
// tags, what a row shows, and how a chosen entry runs its item.
#include "toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/native_menu.h"
#include "ui_toolkit/popup_background.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kiv;

namespace {

menu_item_t leaf(const std::string& text, std::vector<std::string>* log = nullptr)
{
    return menu_item_t(text, "", menu_icon_t {}, plain_action([log, text] {
                           if (log != nullptr)
                               log->push_back(text);
                       }));
}

std::vector<int> ids(const std::vector<menu_item_t>& items)
{
    std::vector<int> out;
    for (const auto& item : items)
    {
        out.push_back(item.id);
        for (int id : ids(item.children))
            out.push_back(id);
    }
    return out;
}

TEST(native_menu, entries_are_numbered_depth_first_with_a_submenu_before_its_children)
{
    const std::vector<menu_item_t> flat {leaf("Cut"), menu_separator, leaf("Paste")};
    EXPECT_EQ(ids(number_menu_items(flat)), (std::vector<int> {0, 1, 2}));
    EXPECT_EQ(ids(flat), (std::vector<int> {-1, -1, -1})) << "the caller's list stays as it was";

    const std::vector<menu_item_t> nested {menu_item_t("Add", {leaf("Audio"), leaf("MIDI")}), leaf("Delete")};
    EXPECT_EQ(ids(number_menu_items(nested)), (std::vector<int> {0, 1, 2, 3}));
    EXPECT_TRUE(number_menu_items({}).empty());
}

TEST(native_menu, every_row_of_a_level_takes_the_widest_columns_and_the_tallest_icon)
{
    struct row_case
    {
        std::vector<menu_item_metrics> level;
        tsize<double> expected;
    };
    const row_case cases[] = {
        {{{{}, 100.7, 12.3}, {{}, 60, 12.3}}, {50 + 100 + 12, 20}},
        {{{{16, 16}, 40, 10}, {{12, 12}, 30, 35.9}}, {16 + 50 + 40 + 35, 20}},
        {{{{24, 24}, 40, 10}, {{16, 16}, 30, 10}}, {24 + 50 + 40 + 10, 26}},
        {{}, {50, 20}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(menu_row_size(c.level), c.expected) << c.level.size() << " items";
}

TEST(native_menu, a_chosen_entry_runs_exactly_its_enabled_item_with_a_mouse_up)
{
    auto s = test::make_stage();
    std::vector<std::string> log;
    std::vector<int> arguments;
    auto disabled = leaf("Locked", &log);
    disabled.enabled = false;
    const auto items = number_menu_items(
        {leaf("Cut", &log), menu_separator,
         menu_item_t("More", {leaf("Paste", &log), menu_item_t("Nudge", "", menu_icon_t {},
                                                               integer_action([&](int v) { arguments.push_back(v); }))}),
         disabled});
    event release = test::pointer_event(event_type::mouse_down, 10, 20);

    EXPECT_TRUE(choose_menu_item(*s, items, 3, release));
    EXPECT_EQ(log, (std::vector<std::string> {"Paste"}));
    EXPECT_TRUE(choose_menu_item(*s, items, 4, release));
    EXPECT_EQ(arguments, (std::vector<int> {-2})) << "an integer action chosen from a menu gets -2";
    for (int tag : {1, 2, 5, 99})
        EXPECT_FALSE(choose_menu_item(*s, items, tag, release)) << "tag " << tag;
    EXPECT_EQ(log, (std::vector<std::string> {"Paste"}));
}

TEST(native_menu, a_handler_may_replace_the_menu_it_came_from_and_what_it_throws_is_reported)
{
    auto s = test::make_stage();
    auto items = std::make_unique<std::vector<menu_item_t>>();
    int runs = 0;
    items->push_back(menu_item_t("Rebuild", "", menu_icon_t {}, plain_action([&] {
                                     items = std::make_unique<std::vector<menu_item_t>>();
                                     ++runs;
                                 })));
    *items = number_menu_items(std::move(*items));
    const auto* list = items.get();
    EXPECT_TRUE(choose_menu_item(*s, *list, 0, event {}));
    EXPECT_EQ(runs, 1);

    std::string reported;
    s->exception_handler([&](const std::exception& e) { reported = e.what(); });
    const auto failing = number_menu_items(
        {menu_item_t("Export", "", menu_icon_t {}, plain_action([] { throw std::runtime_error("disk full"); }))});
    EXPECT_TRUE(choose_menu_item(*s, failing, 0, event {}));
    EXPECT_EQ(reported, "disk full");
}

TEST(native_menu, rows_show_the_check_column_format_suffixes_and_the_document_icon)
{
    image_library_t images;
    for (const char* name : {"atlas", "au_icon", "vst3_icon", "vantor-doc-icon_16x16"})
    {
        images.index_of[name] = static_cast<std::int32_t>(images.entries.size());
        images.entries.push_back({name, {16, 16}, {}, {}});
    }
    stage s(test::test_fonts(), std::move(images));
    const auto named = [&](const char* name) {
        return menu_icon_t(image(named_image_t {&s.image_library, s.image_library.index_of.at(name)}));
    };
    auto item = leaf("Reverb");
    EXPECT_EQ(row_text(s, item).label, "  Reverb");
    item.checked = true;
    EXPECT_EQ(row_text(s, item).label, "\u2713 Reverb");
    item.checked = false;
    item.icon = named("au_icon");
    EXPECT_EQ(row_text(s, item).label, "  Reverb (LV2)");
    EXPECT_EQ(row_text(s, item).drawn_image, -1);
    item.icon = named("vst3_icon");
    EXPECT_EQ(row_text(s, item).label, "  Reverb (VST3)");
    item.icon = named("vantor-doc-icon_16x16");
    EXPECT_EQ(row_text(s, item).label, "   Reverb");
    EXPECT_EQ(row_text(s, item).drawn_image, 3);
    item.icon = icon {0xE834};
    EXPECT_EQ(row_text(s, item).glyph, "\xEE\xA0\xB4");
    item.icon = image(named_image_t {&s.image_library, 9});
    EXPECT_THROW(row_text(s, item), std::out_of_range);

    item.icon = {};
    item.gesture = "<cmd>+s";
    item.shortcut_override = "Space";
    EXPECT_EQ(row_text(s, item).shortcut, "Space");
}

TEST(native_menu, a_menu_closes_the_popup_and_hands_back_the_focus_of_edited_text)
{
    auto s = test::make_stage();
    auto& root = test::install_root(*s);
    const auto popup = s->make_popup();
    end_menu_interaction(*s);
    EXPECT_EQ(popup->parent, nullptr) << "the popup is closed";

    auto& list = root.add_child<node>();
    s->focus(list);
    auto& field = root.add_child<text_node>();
    int lost = 0;
    field.lose_focus([&](text_node&) { ++lost; });
    s->focus(field);
    kiv::detail::impl_of(*s).mouse_down_event = test::pointer_event(event_type::mouse_down, 5, 5);
    end_menu_interaction(*s);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, &list);
    EXPECT_EQ(kiv::detail::impl_of(*s).previous_focus_node, nullptr);
    EXPECT_EQ(kiv::detail::impl_of(*s).mouse_down_event.type, event_type::none) << "no click follows the press that opened the menu";

    // Without text in focus nothing of this happens.
    kiv::detail::impl_of(*s).mouse_down_event = test::pointer_event(event_type::mouse_down, 5, 5);
    end_menu_interaction(*s);
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, &list);
    EXPECT_EQ(kiv::detail::impl_of(*s).mouse_down_event.type, event_type::mouse_down);
}

} // namespace
