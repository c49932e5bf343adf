#pragma once
// A labelled check box (a check-box icon button followed by a text label;
// clicking either toggles it) and the unlabelled check button. Main thread only.
#include "ui_toolkit/node.h"

#include <functional>

namespace kiv {

class text_node;
class text_toggle_button;

class checkbox : public node
{
public:
    checkbox(kiv::stage& stage, node* parent);
    ~checkbox() override;

    /// The box's hover and pressed labels show the icon of its current value.
    void update_state();
    void set_bounds(const trect<double>& r) noexcept override;

    text_toggle_button& box() const noexcept { return *box_; }
    text_node& label() const noexcept { return *label_; }

    std::function<void(bool)> on_toggle;
    kiv::color label_color = 0xff7589a0u;

private:
    text_toggle_button* box_;
    text_node* label_;
};

/// Adds an unlabelled check-box icon button as the parent's next child; `on_change`
/// hears every new value.
text_toggle_button& add_check_button(node& parent, std::function<void(bool)> on_change);

/// Gives all four labels of a check-box button the icon font at size 18 and
/// the empty-box icon (the active label the checked one), coloured from `base`.
void dress_as_check_box(text_toggle_button& b, color base);

/// The check-box icons of the icon font: empty and checked.
inline constexpr char32_t box_icon = 0xE835;
inline constexpr char32_t checked_box_icon = 0xE834;

} // namespace kiv
