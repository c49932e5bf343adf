#pragma once
// Runs a tree of background operations, shows their combined progress as a
// filled bar and, once every operation has finished, fades a chosen subtree
// (the box around the bar) and removes it. A failed operation still counts
// as finished; its error goes to the stage's exception handler. Main thread.
#include "ui_toolkit/background_ops.h"
#include "ui_toolkit/fluent_node_base.h"

#include <mutex>

namespace kiv {

class progress_bar : public fluent_node_base<progress_bar>
{
public:
    progress_bar(kiv::stage& stage, node* parent);
    ~progress_bar() override;

    /// Adds a leaf to the root group. Add every operation before start().
    progress_bar& add_op(details::single_op_t::function fn);
    /// Counts the leaves into pending and starts the root group.
    void start();
    void on_update() override;

    /// Fades the colours of `n` and its subtree by `fade`; the largest alpha it leaves.
    double fade_rec(node& n) const;

    /// Records a leaf's failure (any thread); the first one is reported on the main thread.
    void leaf_failed(std::exception_ptr error);

    /// Raised when the operations are to end at their next stopping point; an
    /// operation holds it and reads it from its worker.
    std::shared_ptr<const std::atomic<bool>> stop_flag() const { return stop_; }
    /// Main thread: asks the operations to stop and waits until every one has
    /// ended. What they handed to the main queue meanwhile still comes, later.
    void stop_and_wait();

    node* fill;
    node* fade_root;
    std::atomic<int> pending {0};
    std::atomic<bool> running {false};
    double fraction = 0.0;
    double fade = 1.0;

private:
    void report_failures_();

    const std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex failure_mutex_;
    std::exception_ptr first_failure_;
    bool failure_reported_ = false;

public:
    /// The root of the operation tree. Declared last so that it goes first: its
    /// destruction waits for the work, which still counts down `pending`.
    details::group_op_t group;
};

/// Main thread: stops the operations of every progress bar in `root`'s
/// subtree and waits for them, before what they use goes. The operations
/// never wait for the main thread, so this waits at most for their current
/// step.
void stop_background_work(node& root);

} // namespace kiv
