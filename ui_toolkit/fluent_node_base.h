#pragma once
// The base of widgets and views: chained setters that install a node's hooks
// and layout function and hand back the derived object, so that a view is
// built in one expression. Typed functions receive the derived type.
#include "ui_toolkit/node.h"

#include <functional>
#include <utility>

namespace kiv {

template <class T, class Base = node>
class fluent_node_base : public Base
{
public:
    using Base::Base;

    trect<double> bounds() const override { return Base::bounds(); }
    affine_transform transform() const override { return Base::transform(); }

    /// Adapts a function of T& to one of node& (the node is a T: the hook is T's own).
    template <class F, class G>
    static F concrete_handler(G g)
    {
        return [g = std::move(g)](node& n) { return g(static_cast<T&>(n)); };
    }

    T& bounds(std::function<trect<double>(T&)> f)
    {
        Base::bounds(concrete_handler<node::layout_function>(std::move(f)));
        return self();
    }
    T& update(std::function<void(T&)> f)
    {
        node::update = concrete_handler<node::node_hook>(std::move(f));
        return self();
    }
    T& lose_focus(std::function<void(T&)> f)
    {
        node::lose_focus = concrete_handler<node::node_hook>(std::move(f));
        return self();
    }
    T& focus(node::node_hook f) { node::focus = std::move(f); return self(); }
    T& bounds_changed(node::node_hook f) { node::bounds_changed = std::move(f); return self(); }

#define KIV_FLUENT_EVENT_SETTER(name) \
    T& name(node::event_hook f) \
    { \
        node::name = std::move(f); \
        return self(); \
    }
    KIV_FLUENT_EVENT_SETTER(mouse_enter)
    KIV_FLUENT_EVENT_SETTER(mouse_exit)
    KIV_FLUENT_EVENT_SETTER(mouse_move)
    KIV_FLUENT_EVENT_SETTER(mouse_down)
    KIV_FLUENT_EVENT_SETTER(mouse_up)
    KIV_FLUENT_EVENT_SETTER(mouse_click)
    KIV_FLUENT_EVENT_SETTER(mouse_double_click)
    KIV_FLUENT_EVENT_SETTER(mouse_drag)
    KIV_FLUENT_EVENT_SETTER(mouse_magnify)
    KIV_FLUENT_EVENT_SETTER(mouse_scroll)
    KIV_FLUENT_EVENT_SETTER(mouse_swipe)
    KIV_FLUENT_EVENT_SETTER(mouse_rotate)
    KIV_FLUENT_EVENT_SETTER(hover_enter)
    KIV_FLUENT_EVENT_SETTER(hover_exit)
    KIV_FLUENT_EVENT_SETTER(key_down)
    KIV_FLUENT_EVENT_SETTER(key_up)
    KIV_FLUENT_EVENT_SETTER(drag_enter)
    KIV_FLUENT_EVENT_SETTER(drag_exit)
    KIV_FLUENT_EVENT_SETTER(drag_drop)
    KIV_FLUENT_EVENT_SETTER(drag_done)
    KIV_FLUENT_EVENT_SETTER(drag_move)
    KIV_FLUENT_EVENT_SETTER(drag_cancel)
#undef KIV_FLUENT_EVENT_SETTER

    T& drag_accept(std::function<bool(const event&)> f)
    {
        node::drag_accept = std::move(f);
        return self();
    }

private:
    T& self() { return static_cast<T&>(*this); }
};

} // namespace kiv
