#pragma once
// Turns the stage's key events into calls of menu item handlers. For each
// key event the target node's own key hook comes first; then the active
// repeated gesture, the pending partial gestures and last the menu items of
// the target and of its ancestors, nearest first. Items are parsed and
// compiled afresh whenever they are tried: nothing is cached. No timers: a
// partial gesture stays pending until a later key event decides it.
// Main thread.
#include "ui_toolkit/gesture_machine.h"
#include "ui_toolkit/gesture_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kiv {
class node;
}

namespace kiv::gesture {

/// The item whose gesture is repeating, with its tree.
struct repeated_gesture_state
{
    std::unique_ptr<state::top_level> machine;
    /// The repeated machine inside `machine` that completed.
    const state::repeated* repeater = nullptr;
};

/// An item whose gesture has begun, with the payload its last step carried.
struct partial_gesture_state
{
    std::unique_ptr<state::top_level> machine;
    boost::any payload;
};

class expr_recognizer_t
{
public:
    /// Offers a key_down or key_up to the target (which may be null and must
    /// otherwise be owned through a shared pointer, or std::bad_weak_ptr is
    /// thrown) and then to the gestures; marks the event handled. Handlers run
    /// inside; nothing they throw is caught. A handler may clear the state or
    /// change the node tree while it runs.
    void handle_event(kiv::node* target, const kiv::event& e);

    /// Forgets the recorded events, the pressed keys, the counters, the payload
    /// and every pending or repeating gesture; no handler is told.
    void clear_state();

    state_t state;
    std::optional<repeated_gesture_state> repeated;
    std::vector<partial_gesture_state> partials;

private:
    void run_repeated_(kiv::node* target);
    /// True when one of the partial gestures completed and consumed the event.
    bool run_partials_();
    void cancel_others_(std::vector<partial_gesture_state>& pending, std::size_t count);
    void process_tree_(kiv::node& target);
    bool process_node_item_(kiv::node& n, const menu_item_t& item);
    /// True when the state was cleared, or a nested event handled, since `generation`.
    bool superseded_(std::uint64_t generation) const noexcept { return generation_ != generation; }

    // Grows whenever the state is cleared or another event starts being
    // handled, so that a run in progress knows not to adopt stale results.
    std::uint64_t generation_ = 0;
};

} // namespace kiv::gesture
