#pragma once
// Handing work to a queue as a packaged task: the main queue (the main
// thread's loop, serial, in order of sending) or the global queue (a pool of
// worker threads, tasks may run concurrently). Callable from any thread; the
// hand-off allocates. A task's result or exception lands in the returned
// future; dropping the future neither cancels the task nor waits for it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <tuple>
#include <type_traits>

namespace ns {

enum class dispatch_queue { main, global };

inline dispatch_queue main_queue() noexcept { return dispatch_queue::main; }
inline dispatch_queue global_queue() noexcept { return dispatch_queue::global; }

/// True on the thread that runs the main queue.
bool is_main_thread() noexcept;

/// Main thread, once no loop will run them: destroys the main queue's
/// waiting tasks unrun (while what their captures refer to still exists);
/// how many there were.
std::size_t discard_main_queue();

namespace detail {

/// One unit of queued work; the queue owns it until it has run.
struct queued_task
{
    virtual ~queued_task() = default;
    virtual void run() = 0;
};

template <class R>
struct packaged_queued_task final : queued_task
{
    explicit packaged_queued_task(std::packaged_task<R()> t) : task(std::move(t)) {}
    void run() override { task(); }
    std::packaged_task<R()> task;
};

void dispatch(dispatch_queue queue, std::unique_ptr<queued_task> task);
void dispatch_after(std::chrono::nanoseconds delay, dispatch_queue queue, std::unique_ptr<queued_task> task);

template <class F, class... Args>
auto package(F&& f, Args&&... args)
{
    using R = std::invoke_result_t<std::decay_t<F>, std::decay_t<Args>...>;
    std::packaged_task<R()> task(
        [f = std::forward<F>(f), bound = std::make_tuple(std::forward<Args>(args)...)]() mutable -> R {
            return std::apply(std::move(f), std::move(bound));
        });
    auto future = task.get_future();
    return std::make_pair(std::make_unique<packaged_queued_task<R>>(std::move(task)), std::move(future));
}

} // namespace detail

/// Runs f(args...) on the queue later; returns at once.
template <class F, class... Args>
auto async_queue(dispatch_queue queue, F&& f, Args&&... args)
{
    auto [task, future] = detail::package(std::forward<F>(f), std::forward<Args>(args)...);
    detail::dispatch(queue, std::move(task));
    return std::move(future);
}

/// Runs f(args...) on the queue and returns once it has run, with a ready future.
/// On the main thread a main-queue task runs at once; global-queue tasks run on
/// the calling thread, as a concurrent queue allows.
template <class F, class... Args>
auto sync_queue(dispatch_queue queue, F&& f, Args&&... args)
{
    auto [task, future] = detail::package(std::forward<F>(f), std::forward<Args>(args)...);
    if (queue == dispatch_queue::global || is_main_thread())
        task->run();
    else
    {
        detail::dispatch(queue, std::move(task));
        future.wait();
    }
    return std::move(future);
}

/// Runs f(args...) on the queue, not before `delay` has passed.
template <class Rep, class Period, class F, class... Args>
auto async_queue_after(std::chrono::duration<Rep, Period> delay, dispatch_queue queue, F&& f, Args&&... args)
{
    auto [task, future] = detail::package(std::forward<F>(f), std::forward<Args>(args)...);
    detail::dispatch_after(std::chrono::duration_cast<std::chrono::nanoseconds>(delay), queue, std::move(task));
    return std::move(future);
}

} // namespace ns
