#include "ui_toolkit/popup_background.h"

#include <algorithm>

namespace kiv {

popup_background::popup_background(kiv::stage& stage, node* parent) : node(stage, parent)
{
    transform_mode = kiv::transform_mode::absolute;
}

void popup_background::close()
{
    if (parent == nullptr)
        return;
    const auto& siblings = parent->children;
    if (std::none_of(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; }))
        return;
    // Whoever delivers the event holds the backdrop until the handler returns.
    auto keep = parent->remove_child(this);
}

void popup_background::on_mouse_down(const event& e) { e.handled = true; close(); }
void popup_background::on_mouse_up(const event& e) { e.handled = true; close(); }
void popup_background::on_mouse_click(const event& e) { e.handled = true; close(); }
void popup_background::on_mouse_double_click(const event& e) { e.handled = true; close(); }
void popup_background::on_mouse_drag(const event& e) { e.handled = true; close(); }
void popup_background::on_key_down(const event& e) { e.handled = true; close(); }
void popup_background::on_key_up(const event& e) { e.handled = true; close(); }
void popup_background::on_mouse_magnify(const event&) { close(); }
void popup_background::on_mouse_scroll(const event&) { close(); }
void popup_background::on_mouse_swipe(const event&) { close(); }
void popup_background::on_mouse_rotate(const event&) { close(); }

} // namespace kiv
