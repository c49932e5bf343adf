#include "ui_toolkit/node.h"

#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <algorithm>

namespace kiv {

node::node(kiv::stage& stage, node* parent) : stage_ptr(&stage), parent(parent) {}

node::~node()
{
    if (stage_ptr != nullptr && detail::stage_access::has_impl(*stage_ptr))
        kiv::detail::impl_of(*stage_ptr).remove_node(this);
}

void node::attach_(node& child)
{
    child.parent = this;
    // Cleared first so that the child counts as newly staged and its layout function runs.
    child.stage_ptr = nullptr;
    child.stage_ptr_deep(stage_ptr);
    child.deep_add_zshifted_nodes();
}

node& node::add_child_node(std::shared_ptr<node>&& child)
{
    node& attached = *child;
    children.push_back(std::move(child));
    attach_(attached);
    return attached;
}

node& node::insert_child_node(int index, std::shared_ptr<node>&& child)
{
    node& attached = *child;
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(children.size()));
    children.insert(children.begin() + at, std::move(child));
    attach_(attached);
    return attached;
}

std::shared_ptr<node> node::remove_child(node* child)
{
    const auto found = std::find_if(children.begin(), children.end(),
                                    [child](const auto& c) { return c.get() == child; });
    if (found == children.end())
        return nullptr;
    child->deep_remove_zshifted_nodes();
    std::shared_ptr<node> removed = std::move(*found);
    children.erase(found);
    if (stage_ptr != nullptr && detail::stage_access::has_impl(*stage_ptr))
        kiv::detail::impl_of(*stage_ptr).remove_node(child);
    child->parent = nullptr;
    return removed;
}

void node::stage_ptr_deep(kiv::stage* s)
{
    if (stage_ptr == s)
        return;
    stage_ptr = s;
    install_updater_connection_();
    for (const auto& child : children)
        if (child)
            child->stage_ptr_deep(s);
}

void node::install_updater_connection_()
{
    if (!bounds_updater || stage_ptr == nullptr)
        return;
    bounds_updater();
    bounds_connection = stage_ptr->resize_signal.connect(bounds_updater);
}

void node::deep_add_zshifted_nodes()
{
    for (const auto& child : children)
        if (child)
            child->deep_add_zshifted_nodes();
    if (stage_ptr != nullptr && detail::stage_access::has_impl(*stage_ptr))
        kiv::detail::impl_of(*stage_ptr).add_node(*this);
}

void node::deep_remove_zshifted_nodes()
{
    for (const auto& child : children)
        if (child)
            child->deep_remove_zshifted_nodes();
    if (z_index_ != 0.0 && stage_ptr != nullptr && detail::stage_access::has_impl(*stage_ptr))
        kiv::detail::impl_of(*stage_ptr).remove_node(this);
}

bool node::interactive() const noexcept
{
    for (const node* n = this; n != nullptr; n = n->parent)
        if (!n->interactive_flag)
            return false;
    return true;
}

bool node::attached_to_stage() const noexcept
{
    if (stage_ptr == nullptr || !detail::stage_access::has_impl(*stage_ptr))
        return false;
    const node* top = this;
    while (top->parent != nullptr)
        top = top->parent;
    return top == stage_ptr->root();
}

void node::z_index(double value)
{
    const double old = z_index_;
    if (value == old)
        return;
    z_index_ = value;
    if (attached_to_stage())
        kiv::detail::impl_of(*stage_ptr).node_zindex_changed(*this, old);
}

void node::on_update()
{
    if (update)
        update(*this);
}

void node::update_deep()
{
    on_update();
    // Read after the hook: it may change this node's own children.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (auto child = children[i])
            child->update_deep();
}

bool node::currently_visible() const
{
    if (!visible)
        return false;
    const auto b = bounds();
    if (b.w * b.h == 0.0)
        return false;
    const auto g = local_to_global(stored_bounds);
    const auto window = stage_ptr != nullptr ? stage_ptr->window_content_size() : tsize<double> {};
    if (!(g.x + g.w >= 0.0 && g.x < window.w && g.y + g.h >= 0.0 && g.y < window.h))
        return false;
    return fill_color.alpha() != 0 || (border_width != 0.0 && border_color.alpha() != 0)
        || (glow_thickness != 0.0 && glow_color.alpha() != 0);
}

node* node::event_destination(const event& e) const
{
    if (!interactive())
        return nullptr;
    const auto r = local_to_global(stored_bounds);
    const double x = e.position.x, y = e.position.y;
    const bool inside = r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
    if (!inside && clip_children)
        return nullptr;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        const auto& child = *it;
        if (!child || child->z_index() != 0.0)
            continue;
        if (node* hit = child->event_destination(e))
            return hit;
    }
    auto* self = const_cast<node*>(this);
    if (is_pointer_event(e.type))
        return inside ? self : nullptr;
    if (is_key_event(e.type))
    {
        if (stage_ptr == nullptr)
            return nullptr;
        const auto& over = kiv::detail::impl_of(*stage_ptr).mouse_over_nodes;
        return std::find(over.begin(), over.end(), this) != over.end() ? self : nullptr;
    }
    return nullptr;
}

std::vector<menu_item_t> node::menu() { return menu_items; }

namespace {
void call(const node::event_hook& hook, const event& e)
{
    if (hook)
        hook(e);
}
} // namespace

void node::on_mouse_enter(const event& e) { call(mouse_enter, e); }
void node::on_mouse_exit(const event& e) { call(mouse_exit, e); }
void node::on_mouse_move(const event& e) { call(mouse_move, e); }
void node::on_mouse_down(const event& e) { call(mouse_down, e); }
void node::on_mouse_up(const event& e) { call(mouse_up, e); }
void node::on_mouse_click(const event& e) { call(mouse_click, e); }
void node::on_mouse_double_click(const event& e) { call(mouse_double_click, e); }
void node::on_mouse_drag(const event& e) { call(mouse_drag, e); }
void node::on_mouse_magnify(const event& e) { call(mouse_magnify, e); }
void node::on_mouse_scroll(const event& e) { call(mouse_scroll, e); }
void node::on_mouse_swipe(const event& e) { call(mouse_swipe, e); }
void node::on_mouse_rotate(const event& e) { call(mouse_rotate, e); }
void node::on_hover_enter(const event& e) { call(hover_enter, e); }
void node::on_hover_exit(const event& e) { call(hover_exit, e); }
void node::on_drag_enter(const event& e) { call(drag_enter, e); }
void node::on_drag_exit(const event& e) { call(drag_exit, e); }
void node::on_drag_drop(const event& e) { call(drag_drop, e); }
void node::on_drag_done(const event& e) { call(drag_done, e); }
void node::on_drag_move(const event& e) { call(drag_move, e); }
void node::on_drag_cancel(const event& e) { call(drag_cancel, e); }
void node::on_key_down(const event& e) { call(key_down, e); }
void node::on_key_up(const event& e) { call(key_up, e); }
bool node::on_drag_accept(const event& e) { return drag_accept ? drag_accept(e) : false; }

void node::on_lose_focus()
{
    if (lose_focus)
        lose_focus(*this);
}

void node::on_focus()
{
    if (focus)
        focus(*this);
}

} // namespace kiv
