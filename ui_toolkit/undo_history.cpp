#include "ui_toolkit/undo_history.h"

#include "ui_toolkit/stage_access.h"

#include <algorithm>

namespace kiv {
namespace {

void nothing() {}

// Sets the flag for one call and clears it however the call ends.
class rolling_back_scope
{
public:
    explicit rolling_back_scope(bool& flag) : flag_(flag) { flag_ = true; }
    ~rolling_back_scope() { flag_ = false; }

private:
    bool& flag_;
};

} // namespace

void undo_history::clear_redo_() noexcept
{
    while (!redo_stack.empty())
        redo_stack.pop_back();
}

void undo_history::clear() noexcept
{
    while (!undo_stack.empty())
        undo_stack.pop_back();
    clear_redo_();
}

void undo_history::perform(std::string name, std::function<void()> do_action, std::function<void()> undo_action,
                           bool run_now)
{
    if (rolling_back)
        return;
    const std::int32_t k = ++undo_counter;
    const std::size_t opening = undo_stack.size();
    undo_stack.push_back({name, do_action, std::move(undo_action), k});
    // Kept aside until the edit has succeeded, so that a failed edit loses no redo history.
    auto saved_redo = std::move(redo_stack);
    redo_stack.clear();
    if (run_now)
    {
        try
        {
            do_action();
        }
        catch (...)
        {
            {
                rolling_back_scope scope(rolling_back);
                for (std::size_t i = undo_stack.size(); i-- > opening + 1;)
                    if (undo_stack[i].id > 0)
                        try
                        {
                            undo_stack[i].undo_action();
                        }
                        catch (...)
                        {
                            // The first failure is the one the caller hears of.
                        }
            }
            undo_stack.erase(undo_stack.begin() + std::ptrdiff_t(opening), undo_stack.end());
            redo_stack = std::move(saved_redo);
            throw;
        }
    }
    undo_stack.push_back({std::move(name), nothing, nothing, -k});
}

void undo_history::move_one_(std::vector<UndoActionStackEntry>& from, std::vector<UndoActionStackEntry>& to,
                             bool run_undo)
{
    to.push_back(std::move(from.back()));
    from.pop_back();
    const auto& moved = to.back();
    if (moved.id > 0)
    {
        rolling_back_scope scope(rolling_back);
        // Copies: the function may record or clear entries of either stack.
        auto action = run_undo ? moved.undo_action : moved.do_action;
        action();
    }
}

void undo_history::roll_back(std::vector<UndoActionStackEntry>& from, std::vector<UndoActionStackEntry>& to,
                             bool run_undo)
{
    if (from.empty() || rolling_back)
        return;
    move_one_(from, to, run_undo);
    const std::int32_t a = to.back().id;
    if (std::none_of(from.begin(), from.end(), [a](const UndoActionStackEntry& e) { return e.id == -a; }))
        return;
    while (!from.empty() && to.back().id != -a)
        move_one_(from, to, run_undo);
}

std::int32_t undo_history::open_group(const std::string& name)
{
    const std::int32_t g = ++undo_counter;
    undo_stack.push_back({name, nothing, nothing, g});
    clear_redo_();
    return g;
}

void undo_history::close_group(std::int32_t id, const std::string& name)
{
    undo_stack.push_back({name, nothing, nothing, -id});
}

undo_group_t::undo_group_t(stage_impl& s, std::string group_name) : stage(&s), name(std::move(group_name))
{
    id = s.undo.open_group(name);
}

undo_group_t::undo_group_t(kiv::stage& s, std::string group_name)
    : undo_group_t(detail::impl_of(s), std::move(group_name))
{
}

undo_group_t& undo_group_t::operator=(undo_group_t&& other) noexcept
{
    if (this == &other)
        return *this;
    stage = other.stage;
    id = other.id;
    name = std::move(other.name);
    other.stage = nullptr;
    other.id = -1;
    other.name.clear();
    return *this;
}

void undo_group_t::commit()
{
    if (id < 0)
        return;
    if (stage != nullptr)
        stage->undo.close_group(id, name);
    id = -1;
    stage = nullptr;
    name.clear();
}

} // namespace kiv
