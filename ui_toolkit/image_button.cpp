#include "ui_toolkit/image_button.h"

#include "ui_toolkit/image_node.h"

#include <typeinfo>

namespace kiv {
namespace {

image_node& picture_child(node& button, std::size_t i)
{
    return dynamic_cast<image_node&>(*button.children.at(i));
}

} // namespace

image_button::image_button(kiv::stage& stage, node* parent, kiv::image normal, kiv::image hover, kiv::image pressed)
    : fluent_node_base(stage, parent)
{
    add_child<image_node>(std::move(normal));
    add_child<image_node>(std::move(hover)).visible = false;
    add_child<image_node>(std::move(pressed)).visible = false;
}

image_button::~image_button() = default;

image_button& image_button::normal_image(kiv::image p) { picture_child(*this, 0).image(std::move(p)); return *this; }
image_button& image_button::hover_image(kiv::image p) { picture_child(*this, 1).image(std::move(p)); return *this; }
image_button& image_button::pressed_image(kiv::image p) { picture_child(*this, 2).image(std::move(p)); return *this; }

void image_button::show_(int s)
{
    children.at(std::size_t(state))->visible = false;
    state = s;
    children.at(std::size_t(state))->visible = true;
}

void image_button::on_update()
{
    if (fit_images)
        for (auto& c : children)
            c->set_bounds(bounds());
    node::on_update();
}

void image_button::on_mouse_move(const event& e) { e.handled = true; }

void image_button::on_mouse_down(const event& e)
{
    show_(2);
    e.handled = true;
}

void image_button::on_mouse_click(const event& e)
{
    e.handled = true;
    if (state != 2)
        return;
    show_(0);
    if (on_click)
        on_click();
}

void image_button::on_mouse_drag(const event& e)
{
    show_(0);
    e.handled = true;
}

void image_button::on_hover_enter(const event& e)
{
    if (state == 0)
        show_(1);
    e.handled = true;
}

void image_button::on_hover_exit(const event& e)
{
    if (state == 1)
        show_(0);
    e.handled = true;
}

image_toggle_button::image_toggle_button(kiv::stage& stage, node* parent, kiv::image normal, kiv::image hover,
                                         kiv::image pressed, kiv::image active)
    : fluent_node_base(stage, parent)
{
    kiv::image pictures[] = {std::move(normal), std::move(hover), std::move(pressed), std::move(active)};
    std::shared_ptr<image_node> made[4];
    for (int i = 0; i < 4; ++i)
        made[i] = std::make_shared<image_node>(stage, this, std::move(pictures[i]));
    for (int i = 0; i < 4; ++i)
    {
        made[i]->set_bounds(bounds());
        made[i]->visible = false;
        pictures_[std::size_t(i)] = made[i].get();
        add_child_node(std::move(made[i]));
    }
    pictures_[0]->visible = true;
}

image_toggle_button::~image_toggle_button() = default;

image_toggle_button& image_toggle_button::normal_image(kiv::image p) { pictures_[0]->image(std::move(p)); return *this; }
image_toggle_button& image_toggle_button::hover_image(kiv::image p) { pictures_[1]->image(std::move(p)); return *this; }
image_toggle_button& image_toggle_button::pressed_image(kiv::image p) { pictures_[2]->image(std::move(p)); return *this; }
image_toggle_button& image_toggle_button::active_image(kiv::image p) { pictures_[3]->image(std::move(p)); return *this; }

void image_toggle_button::show_(int s)
{
    pictures_.at(std::size_t(state))->visible = false;
    state = s;
    pictures_.at(std::size_t(state))->visible = true;
}

void image_toggle_button::active(bool value)
{
    if (value == active_)
        return;
    if (on_toggle)
        on_toggle(value);
    active_ = value;
    show_(rest_state_());
}

void image_toggle_button::on_update()
{
    if (fit_images)
        for (auto* p : pictures_)
            p->set_bounds(bounds());
    node::on_update();
}

void image_toggle_button::on_mouse_down(const event& e)
{
    if (e.button == 0)
        show_(2);
    else if (e.button == 1)
        on_right_click();
    e.handled = true;
}

void image_toggle_button::on_mouse_click(const event& e)
{
    e.handled = true;
    if (e.button != 0)
        return;
    const auto r = local_to_global(bounds());
    const double x = e.position.x, y = e.position.y;
    if (r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h)
    {
        // The click's value stands even when the handler shows it on this
        // button already (a tool strip lights the tool it switches to).
        const bool value = !active_;
        if (on_toggle)
            on_toggle(value);
        active_ = value;
    }
    show_(rest_state_());
}

void image_toggle_button::on_mouse_drag(const event& e)
{
    e.handled = true;
    show_(rest_state_());
}

void image_toggle_button::on_hover_enter(const event& e)
{
    node::on_hover_enter(e);
    if (state != 1)
    {
        show_(1);
        e.handled = true;
    }
}

void image_toggle_button::on_hover_exit(const event& e)
{
    if (state == 1)
    {
        show_(rest_state_());
        e.handled = true;
    }
}

} // namespace kiv
