#pragma once
// The backdrop of a modal pop-up: covers the window above everything else and
// carries the pop-up's nodes as its children. The first press, release,
// click, drag, key, scroll or gesture that reaches the backdrop itself closes
// the pop-up by removing the backdrop from its parent.
#include "ui_toolkit/node.h"

namespace kiv {

class popup_background : public node
{
public:
    static constexpr double z = 1e10;

    popup_background(kiv::stage& stage, node* parent);

    void on_mouse_down(const event& e) override;
    void on_mouse_up(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_double_click(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_mouse_magnify(const event& e) override;
    void on_mouse_scroll(const event& e) override;
    void on_mouse_swipe(const event& e) override;
    void on_mouse_rotate(const event& e) override;
    void on_key_down(const event& e) override;
    void on_key_up(const event& e) override;

    /// Removes the backdrop (and so the pop-up) from its parent, if it is still there.
    void close();
};

} // namespace kiv
