#pragma once
// The state machines that match key events against a parsed shortcut: one
// machine per expression node, rooted in a top-level machine that carries the
// menu item. Each `process` takes a state by value, consumes events from its
// front and answers no, maybe or yes; completed gestures call the item's
// handler. Only the shortcut recogniser builds and runs them. Main thread.
#include "ui_toolkit/gesture_expr.h"
#include "ui_toolkit/gesture_state.h"
#include "ui_toolkit/menu_item.h"

#include <memory>
#include <optional>
#include <vector>

namespace kiv {
class node;
}

namespace kiv::gesture::state {

class top_level;

/// The base of every machine: its containing machine and its identifier.
class machine
{
public:
    machine(const machine* parent, int id) noexcept : parent(parent), id(id) {}
    virtual ~machine() = default;
    machine(const machine&) = delete;
    machine& operator=(const machine&) = delete;

    /// Runs the machine on its own copy of the state; may call the item's handler.
    virtual result process(state_t s) const = 0;

    /// The top-level machine on the parent chain, or null.
    const top_level* top() const noexcept;

    /// The machine that contains this one; null for the top-level machine.
    const machine* const parent;
    /// The branch identifier, reported by the key machines that complete.
    const int id;
};

using machine_ptr = std::unique_ptr<machine>;

/// One key, pressed.
class key_code final : public machine
{
public:
    key_code(const machine* parent, int id, kiv::key_code key) noexcept : machine(parent, id), key(key) {}
    result process(state_t s) const override;
    const kiv::key_code key;
};

/// Any key, pressed.
class any_key_code final : public machine
{
public:
    using machine::machine;
    result process(state_t s) const override;
};

/// A chord: `key` goes down before everything of `rest`.
class compound final : public machine
{
public:
    compound(const machine* parent, int id, kiv::key_code key) noexcept : machine(parent, id), key(key) {}
    result process(state_t s) const override;
    const kiv::key_code key;
    machine_ptr rest;
};

/// `first`, then `second`; releases of keys the first part pressed may come between.
class sequential final : public machine
{
public:
    using machine::machine;
    result process(state_t s) const override;
    machine_ptr first;
    machine_ptr second;
};

/// The first branch that answers maybe or yes wins.
class alternative final : public machine
{
public:
    using machine::machine;
    result process(state_t s) const override;
    std::vector<machine_ptr> branches;
};

/// A repeatable part; calls the item's handler on each completion.
class repeated final : public machine
{
public:
    using machine::machine;
    result process(state_t s) const override;
    machine_ptr inner;
};

/// Completes, consuming nothing, where `inner` answers no.
class negated final : public machine
{
public:
    using machine::machine;
    result process(state_t s) const override;
    machine_ptr inner;
};

/// Another menu item, named by its path of texts: matched by that item's own
/// gesture, for the handler of the item that refers to it.
class indirect final : public machine
{
public:
    indirect(const machine* parent, int id);
    result process(state_t s) const override;
    /// A copy of the referenced item; a default item when the path names none.
    menu_item_t item;
    /// The referenced item's gesture, compiled; null when it has none.
    machine_ptr inner;
};

/// The root of every tree: the item whose gesture it matches and the node
/// whose menu supplied it, held weakly.
class top_level final : public machine
{
public:
    top_level(std::weak_ptr<kiv::node> node, menu_item_t item);
    result process(state_t s) const override;
    machine_ptr inner;
    const std::weak_ptr<kiv::node> node;
    const menu_item_t item;
};

/// Compiles an expression into a machine with the given parent and identifier;
/// the branches of an alternative get their index as identifier. Throws
/// std::runtime_error("Unable to compile expression") for a string whose
/// node can no longer be reached.
machine_ptr machine_rec(const expr& e, const machine* parent, int id);

/// The handler step of top-level and repeated machines: for a gesture-step
/// handler, tells it about the step and adopts its verdict and payload;
/// nothing for the other handler shapes. A verdict that contradicts the
/// step (in progress for a completion, done for a step in progress, either
/// for a give-up) throws std::bad_variant_access.
std::optional<result> user_processed_invoke(const handler_t& handler, const state_t& initial, result r);

/// Consumes the releases of pressed keys at the front of the events, telling a
/// gesture-step handler of each; stops at the first event that is not one.
state_t process_initial_release_events(const handler_t& handler, state_t s);

} // namespace kiv::gesture::state
