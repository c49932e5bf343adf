#include "ui_toolkit/background_ops.h"

#include "ui_toolkit/progress_bar.h"

#include <system_error>

namespace kiv::details {
namespace {

// Counts a leaf down however its function ends.
struct pending_countdown
{
    progress_bar* bar;
    ~pending_countdown()
    {
        if (bar != nullptr)
            bar->pending.fetch_sub(1);
    }
};

} // namespace

void single_op_t::execute()
{
    const pending_countdown countdown {bar};
    try
    {
        if (!fn)
            throw std::bad_function_call();
        fn(progress_cell);
    }
    catch (...)
    {
        if (bar != nullptr)
            bar->leaf_failed(std::current_exception());
    }
}

group_op_t::~group_op_t()
{
    // The worker uses everything below: let it finish first.
    if (worker.valid())
        worker.wait();
}

void group_op_t::wait()
{
    if (worker.valid())
        worker.wait();
    // The worker has started every child group (or none ran): theirs are known now.
    for (const auto& op : ops)
        if (auto* group = dynamic_cast<group_op_t*>(op.get()))
            group->wait();
    if (auto* group = dynamic_cast<group_op_t*>(final_op.get()))
        group->wait();
}

group_op_t& group_op_t::add_op(single_op_t::function fn)
{
    ops.push_back(std::make_unique<single_op_t>(bar, std::move(fn)));
    return *this;
}

double group_op_t::progress() const
{
    double sum = final_op ? final_op->progress() : 0.0;
    for (const auto& op : ops)
        sum += op->progress();
    return sum;
}

int group_op_t::nitems() const
{
    double sum = final_op ? 1.0 : 0.0;
    for (const auto& op : ops)
        sum += double(op->nitems());
    return int(sum);
}

void group_op_t::run_worker_()
{
    for (const auto& op : ops)
        op_futures.push_back(std::async([child = op.get()] { child->execute(); }));
    while (!op_futures.empty())
    {
        op_futures.back().wait();
        op_futures.pop_back();
    }
    if (final_op)
        final_op->execute();
}

void group_op_t::execute()
{
    try
    {
        worker = std::async(std::launch::async, [this] { run_worker_(); });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: a deferred worker would never run (nothing waits on
        // it), so the work is done here and now instead.
        run_worker_();
    }
}

} // namespace kiv::details
