#include "base/main_loop.h"

#include "base/dispatch.h"
#include "base/thread_check.h"
#include "platform/foreign_gl_guard.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <glib-unix.h>
#include <glib.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<std::thread::id> mainThreadId {};
std::atomic<platform::main_loop*> runningLoop { nullptr };

// The main queue: tasks in order of sending, run on the main thread by a
// GLib source that the senders wake. Tasks sent before the loop exists wait.
struct MainQueue
{
    std::mutex mutex;
    std::deque<std::unique_ptr<ns::detail::queued_task>> tasks;

    void push(std::unique_ptr<ns::detail::queued_task> task)
    {
        {
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
        }
        g_main_context_wakeup(g_main_context_default());
    }

    std::unique_ptr<ns::detail::queued_task> pop()
    {
        std::lock_guard lock(mutex);
        if (tasks.empty())
            return nullptr;
        auto task = std::move(tasks.front());
        tasks.pop_front();
        return task;
    }

    bool hasTasks()
    {
        std::lock_guard lock(mutex);
        return !tasks.empty();
    }

    std::size_t discard()
    {
        std::deque<std::unique_ptr<ns::detail::queued_task>> dropped;
        {
            std::lock_guard lock(mutex);
            dropped.swap(tasks);
        }
        // Destroyed outside the lock: a task's captures may hand on more work.
        return dropped.size();
    }
};

MainQueue& mainQueue()
{
    static MainQueue queue;
    return queue;
}

gboolean mainQueuePrepare(GSource*, gint* timeout)
{
    *timeout = -1;
    return mainQueue().hasTasks();
}

gboolean mainQueueCheck(GSource*)
{
    return mainQueue().hasTasks();
}

gboolean mainQueueDispatch(GSource*, GSourceFunc, gpointer)
{
    // One task at a time, so that a task running a nested loop lets the
    // tasks after it run there, still in order.
    if (auto task = mainQueue().pop())
        task->run();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs mainQueueFuncs = { mainQueuePrepare, mainQueueCheck, mainQueueDispatch, nullptr, nullptr, nullptr };

// The global queue: a fixed pool of worker threads.
class WorkerPool
{
public:
    WorkerPool()
    {
        const unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i)
            workers_.emplace_back([this] { work(); });
    }

    ~WorkerPool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& worker : workers_)
            worker.join();
    }

    void push(std::unique_ptr<ns::detail::queued_task> task)
    {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void work()
    {
        for (;;)
        {
            std::unique_ptr<ns::detail::queued_task> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
                if (stopping_)
                    return;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task->run();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<ns::detail::queued_task>> tasks_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

WorkerPool& workerPool()
{
    static WorkerPool pool;
    return pool;
}

struct DelayedTask
{
    ns::dispatch_queue queue;
    std::unique_ptr<ns::detail::queued_task> task;
};

gboolean runDelayedTask(gpointer data)
{
    auto* delayed = static_cast<DelayedTask*>(data);
    if (delayed->queue == ns::dispatch_queue::main)
        delayed->task->run();
    else
        workerPool().push(std::move(delayed->task));
    return G_SOURCE_REMOVE;
}

void deleteDelayedTask(gpointer data)
{
    delete static_cast<DelayedTask*>(data);
}

} // namespace

namespace ns {

bool is_main_thread() noexcept
{
    return mainThreadId.load() == std::this_thread::get_id();
}

bool on_checked_main_thread() noexcept
{
    const std::thread::id main = mainThreadId.load();
    if (main != std::thread::id {})
        return main == std::this_thread::get_id();
    // No main loop yet: the initial thread is the one whose id is the process's.
    return ::syscall(SYS_gettid) == ::getpid();
}

namespace detail {

void main_thread_violation(const char* function) noexcept
{
    char name[32] = "?";
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::ostringstream where;
    where << std::this_thread::get_id();
    const std::thread::id main = mainThreadId.load();
    std::ostringstream mainText;
    if (main == std::thread::id {})
        mainText << "the initial thread, task " << ::getpid();
    else
        mainText << "thread " << main;
    std::fprintf(stderr, "Main thread only: %s was called from thread %s (\"%s\", task %ld); the main thread is %s\n",
                 function, where.str().c_str(), name, long(::syscall(SYS_gettid)), mainText.str().c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace detail

std::size_t discard_main_queue()
{
    return mainQueue().discard();
}

namespace detail {

void dispatch(dispatch_queue queue, std::unique_ptr<queued_task> task)
{
    if (queue == dispatch_queue::main)
        mainQueue().push(std::move(task));
    else
        workerPool().push(std::move(task));
}

void dispatch_after(std::chrono::nanoseconds delay, dispatch_queue queue, std::unique_ptr<queued_task> task)
{
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
    GSource* source = g_timeout_source_new(static_cast<guint>(std::max<long long>(0, ms)));
    g_source_set_callback(source, runDelayedTask, new DelayedTask { queue, std::move(task) }, deleteDelayedTask);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

} // namespace detail
} // namespace ns

namespace platform {

// Keeps one GLib source per file descriptor that the audio library watches,
// in step with the library's own list.
class JuceFdBridge final : public juce::LinuxEventLoopInternal::Listener
{
public:
    JuceFdBridge()
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
        fdCallbacksChanged();
    }

    ~JuceFdBridge() override
    {
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
        std::lock_guard lock(mutex_);
        for (auto& [fd, source] : sources_)
            removeSource(source);
        sources_.clear();
    }

    void fdCallbacksChanged() override
    {
        const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::lock_guard lock(mutex_);
        for (auto it = sources_.begin(); it != sources_.end();)
        {
            if (std::find(fds.begin(), fds.end(), it->first) == fds.end())
            {
                removeSource(it->second);
                it = sources_.erase(it);
            }
            else
                ++it;
        }
        for (const int fd : fds)
        {
            if (sources_.count(fd) != 0)
                continue;
            GSource* source = g_unix_fd_source_new(fd, G_IO_IN);
            g_source_set_callback(source, reinterpret_cast<GSourceFunc>(+[](gint descriptor, GIOCondition, gpointer) -> gboolean {
                                      // The library's timers run plug-in editors, which draw then.
                                      const foreign_gl_guard guard;
                                      juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(descriptor);
                                      return G_SOURCE_CONTINUE;
                                  }),
                                  nullptr, nullptr);
            // The library's callbacks may run nested loops (modal dialogs).
            g_source_set_can_recurse(source, TRUE);
            g_source_attach(source, g_main_context_default());
            sources_.emplace(fd, source);
        }
    }

private:
    static void removeSource(GSource* source)
    {
        g_source_destroy(source);
        g_source_unref(source);
    }

    std::mutex mutex_;
    std::map<int, GSource*> sources_;
};

struct main_loop::impl
{
    GMainLoop* loop = g_main_loop_new(g_main_context_default(), FALSE);
    GSource* queueSource = nullptr;
    std::unique_ptr<JuceFdBridge> bridge;
};

main_loop::main_loop() : impl_(std::make_unique<impl>())
{
    mainThreadId.store(std::this_thread::get_id());
    juce::initialiseJuce_GUI();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    impl_->bridge = std::make_unique<JuceFdBridge>();

    impl_->queueSource = g_source_new(&mainQueueFuncs, sizeof(GSource));
    g_source_set_can_recurse(impl_->queueSource, TRUE);
    g_source_attach(impl_->queueSource, g_main_context_default());
    runningLoop.store(this);
}

main_loop::~main_loop()
{
    runningLoop.store(nullptr);
    g_source_destroy(impl_->queueSource);
    g_source_unref(impl_->queueSource);
    impl_->bridge.reset();
    juce::shutdownJuce_GUI();
    g_main_loop_unref(impl_->loop);
}

void main_loop::run()
{
    g_main_loop_run(impl_->loop);
}

void main_loop::quit()
{
    g_main_loop_quit(impl_->loop);
}

bool main_loop::run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // A short tick keeps the blocking iteration from sleeping past the deadline.
    const guint tick = g_timeout_add(5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool reached = done();
    while (!reached && std::chrono::steady_clock::now() < deadline)
    {
        g_main_context_iteration(g_main_context_default(), TRUE);
        reached = done();
    }
    g_source_remove(tick);
    return reached;
}

void main_loop::run_pending()
{
    while (g_main_context_iteration(g_main_context_default(), FALSE))
    {
    }
}

main_loop* main_loop::instance() noexcept
{
    return runningLoop.load();
}

void on_termination_signals(std::function<void()> handler)
{
    // Kept for the whole run: the signal sources are never removed.
    static std::function<void()> installed;
    installed = std::move(handler);
    for (const int signal : { SIGTERM, SIGINT })
        g_unix_signal_add(signal, [](gpointer) -> gboolean {
            if (installed)
                installed();
            return G_SOURCE_CONTINUE;
        }, nullptr);
}

} // namespace platform
