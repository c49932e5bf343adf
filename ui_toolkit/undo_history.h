#pragma once
// The window's one undo history. An edit is recorded as a bracket of two
// entries, +k with its do and undo functions and -k closing it, with every
// edit recorded while its do function ran in between; an undo group brackets
// several edits into one step. Undo and Redo move whole steps between the two
// stacks and run the functions of the entries they move. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kiv {

struct UndoActionStackEntry
{
    std::string name;
    std::function<void()> do_action;
    std::function<void()> undo_action;
    /// +k opens action or group k, -k closes it.
    std::int32_t id = 0;
};

class undo_history
{
public:
    undo_history() = default;
    ~undo_history() { clear(); }
    undo_history(const undo_history&) = delete;
    undo_history& operator=(const undo_history&) = delete;

    /// Records an edit; with `run_now` it is performed through `do_action` first.
    /// Called while an undo or redo runs, it does nothing: the step being rolled back
    /// replays its nested entries itself. When `do_action` throws, the edit is removed
    /// whole (nested edits it recorded are undone first), the redo stack is restored
    /// and the exception goes on.
    void perform(std::string name, std::function<void()> do_action, std::function<void()> undo_action, bool run_now);

    /// Moves the newest step of `from` onto `to`, running the undo (or do) functions
    /// of its opening entries. An exception leaves every entry on one of the stacks.
    void roll_back(std::vector<UndoActionStackEntry>& from, std::vector<UndoActionStackEntry>& to, bool run_undo);
    void undo() { roll_back(undo_stack, redo_stack, true); }
    void redo() { roll_back(redo_stack, undo_stack, false); }

    /// Opens a group: its id, its opening entry pushed and the redo stack emptied.
    std::int32_t open_group(const std::string& name);
    void close_group(std::int32_t id, const std::string& name);

    /// 0 when the undo stack is empty, else the negated id of its newest entry:
    /// the id of the last complete step, negative while a group is open on top.
    std::int32_t position() const noexcept { return undo_stack.empty() ? 0 : -undo_stack.back().id; }
    /// Whether the edits differ from the state at `recorded_position` (the position
    /// when the song was loaded or last saved). Any difference counts: an Undo past
    /// the save lowers the position, and an open group makes it negative.
    bool changed_since(std::int32_t recorded_position) const noexcept { return position() != recorded_position; }

    /// Destroys the entries of both stacks, newest first, undo stack first.
    void clear() noexcept;

    std::vector<UndoActionStackEntry> undo_stack;
    std::vector<UndoActionStackEntry> redo_stack;
    std::int32_t undo_counter = 1;
    bool rolling_back = false;

private:
    void clear_redo_() noexcept;
    void move_one_(std::vector<UndoActionStackEntry>& from, std::vector<UndoActionStackEntry>& to, bool run_undo);
};

class stage;
class stage_impl;

/// An open undo group held by its creator; committed once, by commit() or on
/// destruction. A default-made or moved-from group is inert.
class undo_group_t
{
public:
    undo_group_t() = default;
    undo_group_t(stage_impl& stage, std::string name);
    undo_group_t(kiv::stage& stage, std::string name);
    ~undo_group_t() { commit(); }
    undo_group_t(const undo_group_t&) = delete;
    undo_group_t& operator=(const undo_group_t&) = delete;
    undo_group_t(undo_group_t&& other) noexcept { *this = std::move(other); }
    /// Takes the other group over; a group still open here is dropped without its closing entry.
    undo_group_t& operator=(undo_group_t&& other) noexcept;

    /// Pushes the closing entry; nothing when committed already.
    void commit();

    stage_impl* stage = nullptr;
    std::int32_t id = -1;
    std::string name;
};

} // namespace kiv
