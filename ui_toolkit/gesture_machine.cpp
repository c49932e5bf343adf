#include "ui_toolkit/gesture_machine.h"

namespace kiv::gesture {

const state_t* result::state() const noexcept
{
    if (const auto* m = std::get_if<maybe>(this))
        return &m->state;
    if (const auto* y = std::get_if<yes>(this))
        return &y->state;
    return nullptr;
}

state_t* result::state() noexcept
{
    return const_cast<state_t*>(std::as_const(*this).state());
}

namespace state {
namespace {

bool front_is(const state_t& s, event_type type) noexcept
{
    return !s.events.empty() && s.events.front().type == type;
}

void pop_front(state_t& s)
{
    s.events.erase(s.events.begin());
}

// A completed gesture calls a plain action with nothing and an integer action
// with the branch that completed; gesture steps were told in the handler step.
void call_completed(const handler_t& handler, int value)
{
    if (handler.valueless_by_exception())
        throw std::bad_variant_access();
    if (const auto* plain = std::get_if<plain_action>(&handler))
        (*plain)();
    else if (const auto* integer = std::get_if<integer_action>(&handler))
        (*integer)(value);
}

const top_level& top_of(const machine& m)
{
    // Machines are only built under a top-level machine.
    const top_level* t = m.top();
    if (t == nullptr)
        throw std::logic_error("gesture machine outside a top-level machine");
    return *t;
}

} // namespace

const top_level* machine::top() const noexcept
{
    for (const machine* m = this; m != nullptr; m = m->parent)
        if (const auto* t = dynamic_cast<const top_level*>(m))
            return t;
    return nullptr;
}

result key_code::process(state_t s) const
{
    if (s.events.empty())
        return result::maybe { std::move(s), 0 };
    const auto& front = s.events.front();
    if (front.type != event_type::key_down || front.key_code != key)
        return result::no {};
    s.pressed[key] = id;
    pop_front(s);
    return result::yes { std::move(s), id, nullptr };
}

result any_key_code::process(state_t s) const
{
    if (s.events.empty())
        return result::maybe { std::move(s), 0 };
    if (!front_is(s, event_type::key_down))
        return result::no {};
    s.pressed[s.events.front().key_code] = id;
    pop_front(s);
    return result::yes { std::move(s), id, nullptr };
}

result compound::process(state_t s) const
{
    if (s.events.empty())
        return result::maybe { std::move(s), 0 };
    if (!front_is(s, event_type::key_down) || s.events.front().key_code != key)
        return result::no {};
    // The chord key enters `pressed` only once the chord is complete.
    pop_front(s);
    auto r = rest->process(std::move(s));
    if (auto* done = std::get_if<result::yes>(&r))
    {
        // A chord that ends in a repetition leaves its key out of `pressed`,
        // so that releasing the key ends the repetition.
        if (done->repeater == nullptr)
            done->state.pressed[key] = done->value;
    }
    return r;
}

result sequential::process(state_t s) const
{
    auto r = first->process(std::move(s));
    auto* done = std::get_if<result::yes>(&r);
    if (done == nullptr)
        return r;
    auto after = process_initial_release_events(top_of(*this).item.handler, std::move(done->state));
    return second->process(std::move(after));
}

result alternative::process(state_t s) const
{
    result answer = result::maybe { s, 0 };
    for (const auto& branch : branches)
    {
        answer = branch->process(s);
        if (!answer.is_no())
            break;
    }
    return answer;
}

result repeated::process(state_t s) const
{
    const top_level& t = top_of(*this);
    auto r = inner->process(s);
    if (auto* done = std::get_if<result::yes>(&r))
        done->repeater = this;
    if (auto stepped = user_processed_invoke(t.item.handler, s, r))
        return std::move(*stepped);
    if (const auto* done = std::get_if<result::yes>(&r))
        call_completed(t.item.handler, done->value);
    return r;
}

result negated::process(state_t s) const
{
    auto r = inner->process(s);
    if (r.is_no())
        return result::yes { std::move(s), id, nullptr };
    return result::no {};
}

indirect::indirect(const machine* parent, int id)
    : machine(parent, id), item("", "", {}, plain_action([] {}))
{
}

result indirect::process(state_t s) const
{
    if (!inner)
        return result::no {};
    return inner->process(std::move(s));
}

top_level::top_level(std::weak_ptr<kiv::node> node, menu_item_t item)
    : machine(nullptr, 0), node(std::move(node)), item(std::move(item))
{
}

result top_level::process(state_t s) const
{
    auto r = inner->process(s);
    if (const auto* done = std::get_if<result::yes>(&r); done != nullptr && done->repeater != nullptr)
        return r; // the repeated machine has called the handler already
    if (auto stepped = user_processed_invoke(item.handler, s, r))
        return std::move(*stepped);
    if (const auto* done = std::get_if<result::yes>(&r))
        call_completed(item.handler, done->value);
    return r;
}

std::optional<result> user_processed_invoke(const handler_t& handler, const state_t& initial, result r)
{
    const auto* step = std::get_if<gesture_step>(&handler);
    if (step == nullptr)
        return std::nullopt;
    if (const auto* m = std::get_if<result::maybe>(&r); m != nullptr && m->state.events.size() == initial.events.size())
        return r; // nothing consumed: nothing to tell

    handler::state told;
    told.step = initial.step;
    told.repeat = initial.repeat;
    // The recogniser always records an event before it runs a machine; an
    // empty list can only come from a caller that runs machines by hand.
    if (!initial.events.empty())
        told.event = initial.events.back();
    if (r.is_no())
    {
        if (initial.step == 0)
            return r;
        told.kind = 0;
        told.value = 0;
        told.payload = initial.payload;
    }
    else
    {
        told.kind = r.is_maybe() ? 1 : 2;
        told.value = r.is_maybe() ? std::get<result::maybe>(r).value : std::get<result::yes>(r).value;
        told.payload = r.state()->payload;
    }

    if (!*step)
        throw std::bad_function_call();
    const handler::state verdict = (*step)(std::move(told));
    switch (verdict.kind)
    {
    case 0:
        return result { result::no {} };
    case 1:
        std::get<result::maybe>(r).state.payload = verdict.payload;
        return r;
    case 2:
        std::get<result::yes>(r).state.payload = verdict.payload;
        return r;
    default:
        return r;
    }
}

state_t process_initial_release_events(const handler_t& handler, state_t s)
{
    const auto* step = std::get_if<gesture_step>(&handler);
    while (front_is(s, event_type::key_up))
    {
        const auto pressed = s.pressed.find(s.events.front().key_code);
        if (pressed == s.pressed.end())
            break;
        const int value = pressed->second;
        s.pressed.erase(pressed);
        if (step != nullptr)
        {
            if (!*step)
                throw std::bad_function_call();
            handler::state told;
            told.kind = 1;
            told.step = s.step;
            told.repeat = s.repeat;
            told.value = value;
            told.event = s.events.front();
            told.payload = s.payload;
            s.payload = (*step)(std::move(told)).payload;
            ++s.step;
        }
        pop_front(s);
    }
    return s;
}

} // namespace state
} // namespace kiv::gesture
