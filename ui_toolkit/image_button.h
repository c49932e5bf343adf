#pragma once
// Buttons made of pictures: an image button shows its normal, hover or
// pressed picture and calls on_click when a press is released without a
// drag; an image toggle button adds an active picture and an on/off value.
// Main thread only.
#include "ui_toolkit/fluent_node_base.h"
#include "ui_toolkit/image.h"

#include <array>
#include <functional>

namespace kiv {

class image_node;

class image_button : public fluent_node_base<image_button>
{
public:
    image_button(kiv::stage& stage, node* parent, kiv::image normal, kiv::image hover, kiv::image pressed);
    ~image_button() override;

    /// Child 0, 1 or 2 shows the picture; std::bad_cast when it is no image node.
    image_button& normal_image(kiv::image picture);
    image_button& hover_image(kiv::image picture);
    image_button& pressed_image(kiv::image picture);

    void on_update() override;
    void on_mouse_move(const event& e) override;
    void on_mouse_down(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_hover_enter(const event& e) override;
    void on_hover_exit(const event& e) override;

    /// 0 normal, 1 hover, 2 pressed; the child of that index is the one shown.
    int state = 0;
    std::function<void()> on_click;
    /// Every frame the pictures cover the button.
    bool fit_images = true;

private:
    void show_(int s);
};

class image_toggle_button : public fluent_node_base<image_toggle_button>
{
public:
    image_toggle_button(kiv::stage& stage, node* parent, kiv::image normal, kiv::image hover, kiv::image pressed,
                        kiv::image active);
    ~image_toggle_button() override;

    image_toggle_button& normal_image(kiv::image picture);
    image_toggle_button& hover_image(kiv::image picture);
    image_toggle_button& pressed_image(kiv::image picture);
    image_toggle_button& active_image(kiv::image picture);

    bool active() const noexcept { return active_; }
    /// A different value calls on_toggle, is stored and shows the active or normal
    /// picture; the same value changes nothing.
    void active(bool value);

    void on_update() override;
    void on_mouse_down(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_drag(const event& e) override;
    void on_hover_enter(const event& e) override;
    void on_hover_exit(const event& e) override;

    /// 0 normal, 1 hover, 2 pressed, 3 active.
    int state = 0;
    std::function<void(bool)> on_toggle;
    std::function<void()> on_right_click = [] {};
    bool fit_images = true;

private:
    void show_(int s);
    int rest_state_() const { return active_ ? 3 : 0; }

    std::array<image_node*, 4> pictures_ {};
    bool active_ = false;
};

} // namespace kiv
