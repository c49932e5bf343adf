#include "ui_toolkit/text_toggle_button.h"

#include "ui_toolkit/text_node.h"

namespace kiv {

text_toggle_button::text_toggle_button(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent)
{
    for (auto& l : labels_)
    {
        l = &add_child<text_node>();
        l->set_bounds(stored_bounds);
        l->corner_radius = labels_[0]->corner_radius;
    }
    for (auto* l : labels_)
        l->visible = false;
    labels_[0]->visible = true;
}

text_toggle_button::~text_toggle_button() = default;

text_node& text_toggle_button::label(int s) const { return *labels_.at(std::size_t(s)); }

void text_toggle_button::switch_to(int s)
{
    labels_.at(std::size_t(state))->visible = false;
    state = s;
    labels_.at(std::size_t(s))->visible = true;
}

text_toggle_button& text_toggle_button::active(bool value)
{
    active_ = value;
    if (on_toggle)
        on_toggle(value);
    if (state == 0 || state == 3)
        switch_to(value ? 3 : 0);
    return *this;
}

trect<double> text_toggle_button::bounds() const { return labels_[0]->bounds(); }

void text_toggle_button::set_bounds(const trect<double>& r) noexcept
{
    node::set_bounds(r);
    for (auto* l : labels_)
        l->set_bounds(r);
}

void text_toggle_button::on_mouse_enter(const event& e)
{
    node::on_mouse_enter(e);
    if (state != 1)
    {
        switch_to(1);
        e.handled = true;
    }
}

void text_toggle_button::on_mouse_exit(const event& e)
{
    if (state == 1)
    {
        switch_to(active_ ? 3 : 0);
        e.handled = true;
    }
}

void text_toggle_button::on_mouse_down(const event& e)
{
    if (e.button == 1)
    {
        if (on_right_click)
            on_right_click();
    }
    else if (e.button == 0)
        switch_to(2);
    e.handled = true;
}

void text_toggle_button::on_mouse_click(const event& e)
{
    e.handled = true;
    if (e.button != 0)
        return;
    const auto r = labels_[0]->local_to_global(labels_[0]->bounds());
    const double x = e.position.x, y = e.position.y;
    if (r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h)
    {
        active_ = !active_;
        if (on_toggle)
            on_toggle(active_);
    }
    switch_to(active_ ? 3 : 0);
}

void text_toggle_button::on_mouse_drag(const event& e)
{
    switch_to(active_ ? 3 : 0);
    e.handled = true;
}

} // namespace kiv
