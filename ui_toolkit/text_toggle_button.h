#pragma once
// An on/off button whose face is one of four text labels, one per state
// (normal, hover, pressed, active); a left click flips the value and reports
// it through on_toggle. Main thread only.
#include "ui_toolkit/fluent_node_base.h"

#include <array>
#include <functional>

namespace kiv {

class text_node;

class text_toggle_button : public fluent_node_base<text_toggle_button>
{
public:
    text_toggle_button(kiv::stage& stage, node* parent);
    ~text_toggle_button() override;

    bool active() const noexcept { return active_; }
    /// Sets the value, tells on_toggle, and shows the value's label unless hovered or pressed.
    text_toggle_button& active(bool value);
    /// Stores the value without telling on_toggle or switching the label.
    void set_active_silently(bool value) noexcept { active_ = value; }
    /// The label of state 0 to 3.
    text_node& label(int state) const;

    /// The first label's bounds.
    trect<double> bounds() const override;
    using fluent_node_base::bounds;
    /// Stores the rectangle and gives it to every label.
    void set_bounds(const trect<double>& r) noexcept override;
    void on_mouse_enter(const event& e) override;
    void on_mouse_exit(const event& e) override;
    void on_mouse_down(const event& e) override;
    void on_mouse_click(const event& e) override;
    void on_mouse_drag(const event& e) override;

    /// Hides the shown label and shows the one of state `s`.
    void switch_to(int s);

    int state = 0;
    std::function<void(bool)> on_toggle;
    std::function<void()> on_right_click = [] {};

private:
    bool active_ = false;
    std::array<text_node*, 4> labels_ {};
};

} // namespace kiv
