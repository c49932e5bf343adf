#include "ui_toolkit/expr_recognizer.h"

#include "ui_toolkit/gesture_parser.h"
#include "ui_toolkit/node.h"

#include <algorithm>

namespace kiv::gesture {

// Handlers run inside the machines and may clear the recogniser, change the
// node tree or even route another key event. So the machine tree that runs
// is always owned by a local of the running step (never only by `repeated`
// or `partials`), every node is held by a strong reference while its items
// run, and a result is adopted only when nothing superseded the run.

void expr_recognizer_t::handle_event(kiv::node* target, const kiv::event& e)
{
    const std::shared_ptr<kiv::node> keep_target = target != nullptr ? target->shared_from_this() : nullptr;
    if (target != nullptr)
    {
        if (e.type == event_type::key_down)
            target->on_key_down(e);
        else
            target->on_key_up(e);
        if (e.handled)
            return;
    }

    const auto generation = ++generation_;
    e.handled = true;
    state.events.push_back(e);

    if (repeated)
    {
        run_repeated_(target);
        return;
    }
    if (!partials.empty() && run_partials_())
        return;
    if (superseded_(generation))
        return;

    if (target == nullptr)
    {
        ++state.step;
        return;
    }
    state = state::process_initial_release_events(handler_t(), std::move(state));
    state.step = 0;
    state.repeat = 0;
    if (state.events.empty())
        return;
    process_tree_(*target);
    if (!superseded_(generation))
        ++state.step;
}

void expr_recognizer_t::run_repeated_(kiv::node* target)
{
    const auto generation = generation_;
    auto running = std::move(*repeated);
    repeated.reset();

    auto released = state::process_initial_release_events(running.machine->item.handler, state);
    if (superseded_(generation))
        return;
    state = std::move(released);
    if (state.events.empty())
    {
        repeated = std::move(running);
        return;
    }

    auto r = running.repeater->process(state);
    if (superseded_(generation))
        return;
    if (auto* done = std::get_if<result::yes>(&r))
    {
        state = std::move(done->state);
        ++state.repeat;
        repeated = std::move(running);
    }
    else if (r.is_no())
    {
        // The event that ended the repetition may start another gesture.
        state.payload = boost::any();
        state.step = 0;
        state.repeat = 0;
        if (target != nullptr)
        {
            process_tree_(*target);
            if (superseded_(generation))
                return;
        }
    }
    else
        repeated = std::move(running);
    ++state.step;
}

bool expr_recognizer_t::run_partials_()
{
    const auto generation = generation_;

    // Keys held while a gesture is pending (the "t" of "t+<down>") repeat by
    // themselves; their repeats are dropped.
    const auto repeats = std::remove_if(state.events.begin(), state.events.end(),
                                        [](const kiv::event& e) { return e.repeat; });
    if (repeats != state.events.end())
    {
        state.events.erase(repeats, state.events.end());
        ++state.step;
        return true;
    }

    auto pending = std::move(partials);
    partials.clear();
    std::vector<partial_gesture_state> kept;
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        auto& p = pending[i];
        if (p.machine->node.expired())
            continue;
        state_t attempt = state;
        attempt.payload = p.payload;
        auto r = p.machine->process(std::move(attempt));
        if (superseded_(generation))
            return true;
        if (auto* going = std::get_if<result::maybe>(&r))
        {
            p.payload = going->state.payload;
            kept.push_back(std::move(p));
        }
        else if (auto* done = std::get_if<result::yes>(&r))
        {
            // Everything pending with it, kept or not yet run, is given up.
            std::vector<partial_gesture_state> others = std::move(kept);
            for (std::size_t j = i + 1; j < pending.size(); ++j)
                others.push_back(std::move(pending[j]));
            cancel_others_(others, others.size());
            if (superseded_(generation))
                return true;
            state = std::move(done->state);
            if (done->repeater != nullptr)
            {
                ++state.repeat;
                repeated = repeated_gesture_state { std::move(p.machine), done->repeater };
            }
            ++state.step;
            return true;
        }
    }
    partials = std::move(kept);
    if (!partials.empty())
        ++state.step;
    return false;
}

void expr_recognizer_t::cancel_others_(std::vector<partial_gesture_state>& pending, std::size_t count)
{
    const auto generation = generation_;
    const kiv::event last = state.events.empty() ? kiv::event {} : state.events.back();
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto* step = std::get_if<gesture_step>(&pending[i].machine->item.handler);
        if (step == nullptr)
            continue;
        if (!*step)
            throw std::bad_function_call();
        handler::state told;
        told.kind = 0;
        told.step = state.step;
        told.repeat = 0;
        told.value = -1;
        told.event = last;
        told.payload = pending[i].payload;
        (*step)(std::move(told));
        if (superseded_(generation))
            return;
    }
}

void expr_recognizer_t::process_tree_(kiv::node& target)
{
    const auto generation = generation_;
    // The whole chain is held from the start: a handler may detach a node,
    // and a detached node's parent pointer no longer keeps anything alive.
    std::vector<std::shared_ptr<kiv::node>> chain;
    for (kiv::node* n = &target; n != nullptr; n = n->parent)
        chain.push_back(n->shared_from_this());

    for (const auto& n : chain)
    {
        const auto items = n->menu();
        bool consumed = false;
        for (const auto& item : items)
        {
            if (item.enabled && process_node_item_(*n, item))
                consumed = true;
            if (superseded_(generation))
                return;
        }
        if (consumed)
            return;
    }
    // Nothing anywhere wants these events. Pressed keys stay: the release step swallows their releases.
    state.events.clear();
    state.step = 0;
    state.repeat = 0;
    state.payload = boost::any();
}

bool expr_recognizer_t::process_node_item_(kiv::node& n, const menu_item_t& item)
{
    const auto generation = generation_;
    if (state.events.empty())
        return false;

    bool child_consumed = false;
    for (const auto& child : item.children)
    {
        if (child.enabled && process_node_item_(n, child))
            child_consumed = true;
        if (superseded_(generation))
            return true;
    }
    if (child_consumed)
        return true;

    const auto e = parse(item.gesture);
    if (!e)
        return false;
    std::weak_ptr<kiv::node> owner = n.shared_from_this();
    auto machine = std::make_unique<state::top_level>(std::move(owner), item);
    machine->inner = state::machine_rec(*e, machine.get(), 0);

    auto r = machine->process(state);
    if (superseded_(generation))
        return true;
    if (auto* done = std::get_if<result::yes>(&r))
    {
        state = std::move(done->state);
        if (done->repeater != nullptr)
        {
            ++state.repeat;
            repeated = repeated_gesture_state { std::move(machine), done->repeater };
            partials.clear();
        }
        else
            state.payload = boost::any();
        return true;
    }
    if (auto* going = std::get_if<result::maybe>(&r))
    {
        partials.push_back({ std::move(machine), std::move(going->state.payload) });
        return true;
    }
    return false;
}

void expr_recognizer_t::clear_state()
{
    ++generation_;
    state = state_t {};
    repeated.reset();
    partials.clear();
}

} // namespace kiv::gesture
