// Modal popups: the backdrop over the whole window that takes the focus and
// closes at the first press, key or gesture that reaches it.
#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/popup_background.h"

#include <gtest/gtest.h>

using namespace kiv;

TEST(popups, a_backdrop_covers_the_window_takes_the_focus_and_resets_the_keyboard)
{
    auto s = test::make_stage(800, 600);
    auto& root = test::install_root(*s);
    auto& field = root.add_child<node>();
    s->focus(field);
    kiv::detail::impl_of(*s).last_modifier_flags = 0x20000;
    int lost = 0;
    field.lose_focus = [&](node&) { ++lost; };

    auto popup = s->make_popup();
    EXPECT_EQ(kiv::detail::impl_of(*s).current_popup.lock(), popup);
    EXPECT_EQ(popup->z_index(), 1e10);
    EXPECT_EQ(popup->bounds(), (trect<double> {0, 0, 800, 600}));
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, popup.get());
    EXPECT_EQ(kiv::detail::impl_of(*s).previous_focus_node, &field);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(kiv::detail::impl_of(*s).last_modifier_flags, 0u);
    kiv::detail::impl_of(*s).content_resized({1000, 700});
    EXPECT_EQ(popup->bounds(), (trect<double> {0, 0, 1000, 700})) << "the backdrop follows the window";

    auto second = s->make_popup();
    EXPECT_EQ(kiv::detail::impl_of(*s).current_popup.lock(), second);
    EXPECT_EQ(root.children.size(), 3u) << "both backdrops stay";
}

TEST(popups, presses_keys_and_gestures_close_it_and_motion_does_not)
{
    struct closing
    {
        const char* what;
        void (node::*hook)(const event&);
        bool handled;
    };
    const closing cases[] = {
        {"press", &node::on_mouse_down, true},         {"release", &node::on_mouse_up, true},
        {"click", &node::on_mouse_click, true},        {"double click", &node::on_mouse_double_click, true},
        {"drag", &node::on_mouse_drag, true},          {"key down", &node::on_key_down, true},
        {"key up", &node::on_key_up, true},            {"scroll", &node::on_mouse_scroll, false},
        {"magnify", &node::on_mouse_magnify, false},   {"swipe", &node::on_mouse_swipe, false},
        {"rotate", &node::on_mouse_rotate, false},
    };
    for (const auto& c : cases)
    {
        auto s = test::make_stage();
        auto& root = test::install_root(*s);
        std::weak_ptr<popup_background> weak = s->make_popup();
        auto& item = weak.lock()->add_child<node>();
        (void)item;
        {
            // Whoever delivers the event holds the node for the call.
            const auto held = weak.lock();
            event e;
            (held.get()->*c.hook)(e);
            EXPECT_EQ(e.handled, c.handled) << c.what;
            EXPECT_TRUE(root.children.empty()) << c.what << " closes the popup";
        }
        EXPECT_TRUE(weak.expired()) << c.what;
    }

    auto s = test::make_stage();
    auto& root = test::install_root(*s);
    auto popup = s->make_popup();
    event move;
    popup->on_mouse_move(move);
    popup->on_mouse_enter(move);
    popup->on_drag_move(move);
    EXPECT_EQ(root.children.size(), 1u) << "the pointer moving over it leaves it open";
    root.remove_child(popup.get());
    event press;
    popup->on_mouse_down(press);
    EXPECT_TRUE(press.handled) << "a detached backdrop still marks what reaches it";
}
