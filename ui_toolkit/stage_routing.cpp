// The stage's event router: every input event reaches the node tree here.
#include "base/thread_check.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/text_node.h"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace kiv {
namespace {

/// A press becomes a drag once the pointer moves this far on either axis.
constexpr double drag_threshold = 5.0;

struct modifier_key_row
{
    std::uint32_t bit;
    key_code code;
};

// The order in which one flags change reports its keys.
constexpr modifier_key_row modifier_keys[] = {
    {modifier::shift, key_code::shift},         {modifier::command, key_code::command},
    {modifier::option, key_code::option},       {modifier::control, key_code::control},
    {modifier::caps_lock, key_code::caps_lock},
};

using hook_t = void (node::*)(const event&);

std::shared_ptr<node> pin(node* n)
{
    return n != nullptr ? n->weak_from_this().lock() : nullptr;
}

// Keeps a node and all its ancestors alive while hooks run on the walk: a hook
// may detach its own node or an ancestor, and the walk still reads the parents.
class pinned_chain
{
public:
    explicit pinned_chain(node* from)
    {
        for (node* n = from; n != nullptr; n = n->parent)
            nodes_.push_back(pin(n));
    }

private:
    boost::container::small_vector<std::shared_ptr<node>, 16> nodes_;
};

event derived(const event& e, event_type type)
{
    event d = e;
    d.type = type;
    d.click_count = 0;
    d.handled = false;
    return d;
}

bool contains(const node& n, tpoint<double> p)
{
    const auto r = n.local_to_global(n.bounds());
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

// Calls the hook on `from` and up its parents until one handles the event;
// returns that node, or null.
node* bubble(node* from, hook_t hook, const event& e, bool interactive_only = false)
{
    const pinned_chain keep(from);
    for (node* n = from; n != nullptr; n = n->parent)
    {
        if (interactive_only && !n->interactive())
            continue;
        const auto self = pin(n);
        (n->*hook)(e);
        if (e.handled)
            return n;
    }
    return nullptr;
}

// Sends one node one event, keeping it alive meanwhile; returns the handled flag.
bool send(node* n, hook_t hook, const event& e)
{
    const auto keep = pin(n);
    (n->*hook)(e);
    return e.handled;
}

} // namespace

node* stage_impl::hit_test_(const event& probe) const
{
    for (auto layer = zindex_nodes.rbegin(); layer != zindex_nodes.rend(); ++layer)
        for (node* n : layer->second)
            if (node* hit = n->event_destination(probe))
                return hit;
    return nullptr;
}

node* stage_impl::node_at(tpoint<double> at) const
{
    event probe;
    probe.type = event_type::mouse_move;
    probe.position = at;
    return hit_test_(probe);
}

bool stage_impl::route(const event& e)
{
    VYR_ASSERT_MAIN_THREAD();
    previous_event = current_event;
    current_event = e;
    // A hook may run a nested loop (a menu, an alert) that routes events of its own.
    const bool outer_routing = routing;
    routing = true;
    bool result = false;
    try
    {
        if (is_pointer_event(e.type))
        {
            last_pointer_event = e;
            last_pointer_position = e.position;
        }
        if (last_pointer_event.type == event_type::none)
        {
            last_pointer_event = derived(e, event_type::mouse_move);
            last_pointer_event.position = {content_size_.w / 2, content_size_.h / 2};
        }
        node* target = hit_test_(last_pointer_event);
        if (target == nullptr && is_key_event(e.type))
            target = root_.get();
        result = dispatch_(target, e);
    }
    catch (const std::exception& error)
    {
        finish_routing_(outer_routing);
        e.handled = true;
        recognizer.clear_state();
        report_exception(error);
        return false;
    }
    catch (...)
    {
        finish_routing_(outer_routing);
        throw;
    }
    finish_routing_(outer_routing);
    e.handled = result;
    return result;
}

void stage_impl::finish_routing_(bool outer_routing)
{
    routing = outer_routing;
    if (outer_routing)
        return;
    for (const node* n : removed_while_routing)
        std::erase(mouse_over_nodes, n);
    removed_while_routing.clear();
}

bool stage_impl::was_removed_(const node* n) const noexcept
{
    return std::find(removed_while_routing.begin(), removed_while_routing.end(), n) != removed_while_routing.end();
}

bool stage_impl::dispatch_(node* target, const event& e)
{
    const pinned_chain keep(target);
    switch (e.type)
    {
    case event_type::mouse_down: return mouse_down_(target, e);
    case event_type::mouse_drag: return mouse_drag_(e);
    case event_type::mouse_up: return mouse_up_(target, e);
    case event_type::mouse_move: return mouse_move_(target, e);
    case event_type::mouse_double_click:
        mouse_dragging = false;
        handle_hover_loss(e);
        handle_mouse_over_change(target, e);
        return false;
    case event_type::mouse_scroll: return scroll_(target, e);
    case event_type::mouse_exit: return pointer_left_(e);
    case event_type::mouse_magnify:
    case event_type::mouse_swipe:
    case event_type::mouse_rotate:
    {
        handle_hover_loss(e);
        handle_mouse_over_change(target, e);
        const hook_t hook = e.type == event_type::mouse_magnify ? &node::on_mouse_magnify
                            : e.type == event_type::mouse_swipe ? &node::on_mouse_swipe
                                                                : &node::on_mouse_rotate;
        bubble(target, hook, e);
        return e.handled;
    }
    case event_type::key_down:
    case event_type::key_up: recognizer.handle_event(target, e); return e.handled;
    case event_type::flags_changed: return flags_changed_(target, e);
    case event_type::drag_enter: return drag_enter_(target, e);
    case event_type::drag_move: return drag_move_(target, e);
    case event_type::drag_exit:
        if (drop_target == nullptr)
            return false;
        return send(drop_target, &node::on_drag_exit, e);
    case event_type::drag_drop: return drag_drop_(target, e);
    default: return false;
    }
}

bool stage_impl::mouse_down_(node* target, const event& e)
{
    mouse_dragging = false;
    drag_receiver = nullptr;
    handle_hover_loss(e);
    handle_mouse_over_change(target, e);
    mouse_down_event = e;
    bubble(target, &node::on_mouse_down, e);
    return e.handled;
}

bool stage_impl::mouse_drag_(const event& e)
{
    mouse_dragging = true;
    if (mouse_down_event.type == event_type::none)
        return false;
    const auto start = mouse_down_event.position;
    // Tested on every drag event: back inside the box around the press, drags are dropped.
    if (std::abs(e.position.x - start.x) < drag_threshold && std::abs(e.position.y - start.y) < drag_threshold)
        return false;
    if (drag_receiver != nullptr)
    {
        event moved = e;
        moved.phase = event_phase::changed;
        moved.click_count = 0;
        return send(drag_receiver, &node::on_mouse_drag, moved) || e.handled;
    }
    event began = e;
    began.phase = event_phase::began;
    began.position = start;
    began.click_count = 0;
    node* taker = bubble(hit_test_(began), &node::on_mouse_drag, began);
    if (taker == nullptr)
        return e.handled;
    // A node that detached itself while taking the drag gets no more of it.
    if (!was_removed_(taker))
        drag_receiver = taker;
    return true;
}

bool stage_impl::mouse_up_(node* target, const event& e)
{
    mouse_dragging = false;
    handle_hover_loss(e);
    handle_mouse_over_change(target, e);
    const bool pressed = mouse_down_event.type != event_type::none;
    bool consumed = false;
    if (drag_receiver != nullptr && pressed)
    {
        event ended = derived(e, event_type::mouse_drag);
        ended.phase = event_phase::ended;
        consumed = send(drag_receiver, &node::on_mouse_drag, ended);
    }
    else if (target != nullptr && pressed)
        consumed = bubble(target, &node::on_mouse_click, derived(e, event_type::mouse_click)) != nullptr;

    bool result = consumed;
    if (!consumed)
    {
        if (suppress_mouse_up)
            suppress_mouse_up = false;
        else
        {
            bubble(target, &node::on_mouse_up, e);
            result = e.handled;
        }
    }
    mouse_down_event = event::null;
    drag_receiver = nullptr;
    return result;
}

bool stage_impl::mouse_move_(node* target, const event& e)
{
    // Held to the end: the old hover node may still be told it lost the hover.
    const auto old_keep = pin(hover_node);
    node* const old = hover_node;
    bool keep_flag = true;
    if (old != nullptr && !contains(*old, e.position))
    {
        send(old, &node::on_hover_exit, derived(e, event_type::hover_exit));
        keep_flag = false;
    }

    event h = derived(e, event_type::hover_enter);
    node* found = nullptr;
    for (node* n = target; n != nullptr; n = n->parent)
    {
        if (n == old)
        {
            found = n;
            break;
        }
        if (send(n, &node::on_hover_enter, h))
        {
            found = n;
            break;
        }
    }
    if (found != nullptr && was_removed_(found))
        found = nullptr;
    hover_node = found;

    bool exit_handled = false;
    if (found != old && old != nullptr && keep_flag && !was_removed_(old))
        exit_handled = send(old, &node::on_hover_exit, derived(e, event_type::hover_exit));

    handle_mouse_over_change(target, e);
    bubble(target, &node::on_mouse_move, e);
    return found != nullptr || exit_handled || e.handled;
}

bool stage_impl::scroll_(node* target, const event& e)
{
    handle_hover_loss(e);
    handle_mouse_over_change(target, e);
    event c = e;
    switch (e.phase)
    {
    case event_phase::began:
        if (node* taker = bubble(target, &node::on_mouse_scroll, c))
            scroll_owner = taker->shared_from_this();
        return c.handled;
    case event_phase::momentum_began:
    case event_phase::may_begin: return false;
    case event_phase::momentum_ended: c.phase = event_phase::ended; break;
    default: break;
    }
    if (const auto owner = scroll_owner.lock())
    {
        owner->on_mouse_scroll(c);
        if (c.phase == event_phase::ended || c.phase == event_phase::cancelled)
            scroll_owner.reset();
    }
    else
        bubble(target, &node::on_mouse_scroll, c);
    return c.handled;
}

bool stage_impl::flags_changed_(node* target, const event& e)
{
    // Text being edited in place reads the modifiers itself.
    if (const auto* editing = dynamic_cast<const text_node*>(focus_node); editing != nullptr && editing->editing)
        return false;
    const auto old = static_cast<std::uint32_t>(last_modifier_flags);
    last_modifier_flags = e.modifiers;
    bool handled = false;
    for (const auto& row : modifier_keys)
    {
        if (((old ^ e.modifiers) & row.bit) == 0)
            continue;
        event key = derived(e, (e.modifiers & row.bit) != 0 ? event_type::key_down : event_type::key_up);
        key.key_code = row.code;
        recognizer.handle_event(target, key);
        handled = handled || key.handled;
    }
    return handled;
}

bool stage_impl::drag_enter_(node* target, const event& e)
{
    node* accepted = bubble(target, &node::on_drag_enter, e);
    if (accepted != nullptr && was_removed_(accepted))
        accepted = nullptr;
    bool exit_handled = false;
    if (drop_target != nullptr && drop_target != accepted)
        exit_handled = send(drop_target, &node::on_drag_exit, derived(e, event_type::drag_exit));
    drop_target = accepted;
    return accepted != nullptr ? e.handled : exit_handled;
}

bool stage_impl::drag_move_(node* target, const event& e)
{
    handle_hover_loss(e);
    handle_mouse_over_change(target, e);

    std::shared_ptr<node> kept_keep;
    node* kept = nullptr;
    bool exit_handled = false;
    if (drop_target != nullptr)
    {
        if (contains(*drop_target, e.position))
        {
            kept = drop_target;
            kept_keep = pin(kept);
        }
        else
        {
            node* const left = drop_target;
            drop_target = nullptr;
            exit_handled = send(left, &node::on_drag_exit, derived(e, event_type::drag_exit));
        }
    }

    event d = derived(e, event_type::drag_enter);
    bool accepted = false;
    for (node* n = target; n != nullptr; n = n->parent)
    {
        if (!n->interactive())
            continue;
        if (n == drop_target)
        {
            accepted = true;
            break;
        }
        if (send(n, &node::on_drag_enter, d))
        {
            accepted = true;
            drop_target = was_removed_(n) ? nullptr : n;
            break;
        }
    }

    if (kept != nullptr && kept != drop_target && !was_removed_(kept))
        send(kept, &node::on_drag_exit, derived(e, event_type::drag_exit));

    if (drop_target != nullptr && drop_target == kept)
        send(drop_target, &node::on_drag_move, e);

    bool move_handled = false;
    if (drop_target == nullptr && e.position != previous_event.position)
    {
        const event m = derived(e, event_type::drag_move);
        node* taker = bubble(target, &node::on_drag_move, m, true);
        if (taker != nullptr && !was_removed_(taker))
            drop_target = taker;
        move_handled = m.handled;
    }
    return exit_handled || accepted || move_handled;
}

bool stage_impl::drag_drop_(node* target, const event& e)
{
    if (drop_target != nullptr)
        send(drop_target, &node::on_drag_drop, e);
    else
        bubble(target, &node::on_drag_drop, e);
    const bool result = e.handled;
    handle_hover_loss(e);
    handle_mouse_over_change(target, e);
    drop_target = nullptr;
    mouse_down_event = event::null;
    suppress_mouse_up = true;
    return result;
}

void stage_impl::handle_hover_loss(const event& e)
{
    if (hover_node == nullptr || contains(*hover_node, e.position))
        return;
    node* const left = hover_node;
    hover_node = nullptr;
    send(left, &node::on_hover_exit, derived(e, event_type::hover_exit));
}

bool stage_impl::pointer_left_(const event& e)
{
    // A row hovered when the pointer left the window would stay lit until the
    // pointer came back: nothing of the view lies under the pointer any more.
    if (node* const left = hover_node)
    {
        hover_node = nullptr;
        send(left, &node::on_hover_exit, derived(e, event_type::hover_exit));
    }
    boost::container::small_vector<std::shared_ptr<node>, 16> leaving_keep;
    boost::container::small_vector<node*, 16> leaving(mouse_over_nodes.begin(), mouse_over_nodes.end());
    for (node* n : leaving)
        leaving_keep.push_back(pin(n));
    mouse_over_nodes.clear();
    auto exit = derived(e, event_type::mouse_exit);
    for (node* n : leaving)
    {
        exit.handled = false;
        send(n, &node::on_mouse_exit, exit);
    }
    return false;
}

void stage_impl::handle_mouse_over_change(node* target, const event& e)
{
    const auto by_address = [this] { std::sort(mouse_over_nodes.begin(), mouse_over_nodes.end(), std::less<>()); };
    if (target != nullptr && was_removed_(target))
    {
        by_address();
        return;
    }

    // Pinned first: one node's exit hook may free another that is leaving too.
    boost::container::small_vector<std::shared_ptr<node>, 16> leaving_keep;
    boost::container::small_vector<node*, 16> leaving;
    for (node* n : mouse_over_nodes)
        if (!contains(*n, e.position))
        {
            leaving.push_back(n);
            leaving_keep.push_back(pin(n));
        }
    const auto exit = derived(e, event_type::mouse_exit);
    for (node* n : leaving)
    {
        exit.handled = false;
        send(n, &node::on_mouse_exit, exit);
    }
    std::erase_if(mouse_over_nodes,
                  [&](node* n) { return std::find(leaving.begin(), leaving.end(), n) != leaving.end(); });

    boost::container::small_vector<node*, 16> entered;
    const auto enter = derived(e, event_type::mouse_enter);
    for (node* n = target; n != nullptr && contains(*n, e.position); n = n->parent)
    {
        if (std::find(mouse_over_nodes.begin(), mouse_over_nodes.end(), n) != mouse_over_nodes.end())
            continue;
        enter.handled = false;
        send(n, &node::on_mouse_enter, enter);
        entered.push_back(n);
    }
    for (node* n : entered)
        if (!was_removed_(n) && std::find(mouse_over_nodes.begin(), mouse_over_nodes.end(), n) == mouse_over_nodes.end())
            mouse_over_nodes.push_back(n);
    by_address();
}

} // namespace kiv
