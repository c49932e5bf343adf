#include "ui_toolkit/checkbox.h"

#include "ui_toolkit/curve_helpers.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

namespace kiv {
namespace {

constexpr double icon_size = 18;
constexpr double label_gap = 5;

void show_value_on_hover(text_toggle_button& b)
{
    const std::string icon = to_utf8(b.active() ? checked_box_icon : box_icon);
    b.label(1).text(icon, true);
    b.label(2).text(icon, true);
}

} // namespace

void dress_as_check_box(text_toggle_button& b, color base)
{
    for (int s = 0; s < 4; ++s)
    {
        auto& l = b.label(s);
        l.font("Material Icons Regular");
        l.text(to_utf8(s == 3 ? checked_box_icon : box_icon), true);
        l.size(icon_size);
        l.alignment = 1;
    }
    b.label(0).color = base;
    b.label(1).color = hover_shade(base);
    b.label(2).color = pressed_shade(base);
    b.label(3).color = base;
}

checkbox::checkbox(kiv::stage& stage, node* parent) : node(stage, parent)
{
    box_ = &add_child<text_toggle_button>();
    box_->transform_mode = kiv::transform_mode::relative;
    box_->set_active_silently(false);
    box_->switch_to(0);
    box_->on_toggle = [this](bool value) {
        if (!on_toggle)
            throw std::bad_function_call();
        on_toggle(value);
        update_state();
    };
    label_ = &add_child<text_node>();
    label_->transform_mode = kiv::transform_mode::relative;
    label_->alignment = 1;
    const auto forward = [this](color (*shade)(color), void (text_toggle_button::*handler)(const event&)) {
        return [this, shade, handler](const event& e) {
            label_->color = shade != nullptr ? shade(label_color) : label_color;
            (box_->*handler)(e);
        };
    };
    // The box's labels span the whole check box, so a click on the text lands inside the box.
    label_->mouse_enter(forward(&hover_shade, &text_toggle_button::on_mouse_enter))
        .mouse_exit(forward(nullptr, &text_toggle_button::on_mouse_exit))
        .mouse_down(forward(&pressed_shade, &text_toggle_button::on_mouse_down))
        .mouse_up(forward(nullptr, &text_toggle_button::on_mouse_up))
        .mouse_click(forward(nullptr, &text_toggle_button::on_mouse_click));
}

checkbox::~checkbox() = default;

void checkbox::update_state() { show_value_on_hover(*box_); }

void checkbox::set_bounds(const trect<double>& r) noexcept
{
    node::set_bounds(r);
    const double iw = box_->label(3).rendered_size().w;
    for (int s = 0; s < 4; ++s)
        box_->label(s).set_bounds({0, 0, r.w, r.h});
    box_->set_bounds({0, 0, r.w, r.h});
    label_->set_bounds({iw + label_gap, 0, r.w - label_gap - iw, r.h});
}

text_toggle_button& add_check_button(node& parent, std::function<void(bool)> on_change)
{
    auto& b = parent.add_child<text_toggle_button>();
    b.transform_mode = kiv::transform_mode::relative;
    b.set_active_silently(false);
    b.switch_to(0);
    b.on_toggle = [&b, on_change = std::move(on_change)](bool value) {
        if (!on_change)
            throw std::bad_function_call();
        on_change(value);
        show_value_on_hover(b);
    };
    dress_as_check_box(b, 0xff7589a0u);
    return b;
}

} // namespace kiv
