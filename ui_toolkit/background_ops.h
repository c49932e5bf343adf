#pragma once
// A small tree of background operations: leaves run one function each on a
// worker thread and report their progress through an atomic cell; groups
// start their children concurrently and may run a final operation after
// them. Every finished leaf, failed or not, counts down its bar's pending
// leaves. Built on the main thread, run on std::async threads.
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace kiv {

class progress_bar;

namespace details {

class op_base_t
{
public:
    virtual ~op_base_t() = default;
    /// Progress summed over the leaves, each 0 to 1.
    virtual double progress() const = 0;
    /// Number of leaves.
    virtual int nitems() const = 0;
    /// Runs (a leaf) or starts (a group) the operation.
    virtual void execute() = 0;
};

class single_op_t final : public op_base_t
{
public:
    using function = std::function<void(std::atomic<double>&)>;

    single_op_t(progress_bar* bar, function fn) : bar(bar), fn(std::move(fn)) {}

    double progress() const override { return progress_cell.load(); }
    int nitems() const override { return 1; }
    /// Calls the function on this thread; an exception it throws is handed to the bar.
    void execute() override;

    progress_bar* bar;
    std::atomic<double> progress_cell {0.0};
    function fn;
};

class group_op_t final : public op_base_t
{
public:
    explicit group_op_t(progress_bar* bar) : bar(bar) {}
    ~group_op_t() override;

    /// Appends a leaf running `fn`.
    group_op_t& add_op(single_op_t::function fn);

    double progress() const override;
    int nitems() const override;
    /// Starts the worker, which starts every child, waits for them and then runs
    /// the final operation; returns once the worker is started.
    void execute() override;
    /// Waits until the worker and the workers of the groups below it have ended
    /// (at once when never started). Not from a worker of this tree.
    void wait();

    progress_bar* bar;
    std::vector<std::unique_ptr<op_base_t>> ops;
    std::vector<std::future<void>> op_futures;
    std::unique_ptr<op_base_t> final_op;
    std::future<void> worker;

private:
    void run_worker_();
};

} // namespace details
} // namespace kiv
