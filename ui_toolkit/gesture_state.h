#pragma once
// What matching a gesture has achieved so far, and a machine's verdict on it.
// Machines keep no memory of their own: everything lives in these values, so
// a machine tree can be run again from the start on the whole list of
// recorded events after every key event. Main thread.
#include "ui_toolkit/event.h"
#include "ui_toolkit/key_code.h"

#include <boost/any.hpp>

#include <unordered_map>
#include <variant>
#include <vector>

namespace kiv::gesture {

/// The recorded key events and the keys consumed so far. A plain value.
struct state_t
{
    /// Events handled in the current gesture; kept by the recogniser.
    int step = 0;
    /// Completions of the current repeated gesture; kept by the recogniser.
    int repeat = 0;
    /// Keys whose key-down a machine consumed and whose release has not been
    /// consumed yet, each with the identifier of the branch that consumed it.
    std::unordered_map<kiv::key_code, int> pressed;
    /// Recorded events not yet consumed, oldest first.
    std::vector<kiv::event> events;
    /// A gesture-step handler's own data, carried from step to step.
    boost::any payload;
};

namespace state {
class repeated;
}

namespace results {

/// The events cannot lead to the gesture.
struct no
{
};

/// The events are a proper beginning of the gesture: more are needed.
struct maybe
{
    state_t state;
    int value = 0;
};

/// The gesture is complete.
struct yes
{
    state_t state;
    /// The identifier of the branch that completed.
    int value = 0;
    /// The repeated machine that completed, when the gesture ends in a repetition.
    const state::repeated* repeater = nullptr;
};

} // namespace results

/// A machine's answer: no, maybe or yes, in this order.
struct result : std::variant<results::no, results::maybe, results::yes>
{
    using no = results::no;
    using maybe = results::maybe;
    using yes = results::yes;
    using variant::variant;

    bool is_no() const noexcept { return index() == 0; }
    bool is_maybe() const noexcept { return index() == 1; }
    bool is_yes() const noexcept { return index() == 2; }
    /// The state inside a maybe or a yes.
    const state_t* state() const noexcept;
    state_t* state() noexcept;
};

} // namespace kiv::gesture
