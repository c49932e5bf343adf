#include "audio/ahead_job.h"

#include "base/resident_memory.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Audio {

namespace {

enum State : std::uint32_t { idle, queued, underway, done };

/// A job's place: its state and work, for as long as the job lives. Places
/// are never freed, so that a worker holding a stale index touches only a place.
struct alignas(64) Slot
{
    std::atomic<std::uint32_t> state { idle };
    const std::function<void()>* work = nullptr;
    /// The poster's floating-point control word (denormals flushed or not),
    /// so that the work gives the same bits wherever it runs.
    unsigned floatControl = 0;
    /// When a worker started it (steady clock, nanoseconds).
    std::atomic<std::int64_t> startedAt { 0 };
};

constexpr std::size_t slotCount = 2048;
constexpr std::size_t queueCapacity = 4096; // a power of two, above slotCount
/// The lowest real-time priority: above every ordinary thread. The workers
/// rise to the audio thread's own once it tells them (followThisThread).
constexpr int lowestPriority = 1;

using Clock = std::chrono::steady_clock;
/// After a job, a worker looks for the next one this long before it naps:
/// the players of a block post theirs one after the other.
constexpr auto spinFor = std::chrono::microseconds(20);
/// A worker naps briefly while jobs keep coming, so that it finds the next
/// block's within a fraction of a block without the audio thread waking it
/// (a wake-up is a system call); once none came for a while it naps long.
constexpr auto shortNap = std::chrono::microseconds(250);
constexpr auto longNap = std::chrono::milliseconds(20);
constexpr auto busyWindow = std::chrono::seconds(1);
/// A joiner spins while a job runs on a worker: a worker at the audio
/// thread's priority finishes within its work's time. One the system would
/// not raise may have lost its core to the joiner itself and not been moved
/// to another; far past any job's time (four times the longest run seen,
/// and at least this long) the joiner sleeps so that it can finish.
constexpr auto starvedAfter = std::chrono::milliseconds(100);

std::int64_t nowNs() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

unsigned readFloatControl() noexcept
{
#if defined(__SSE__)
    return _mm_getcsr();
#else
    return 0;
#endif
}

void useFloatControl([[maybe_unused]] unsigned control) noexcept
{
#if defined(__SSE__)
    _mm_setcsr(control);
#endif
}

/// A bounded queue of slot indices for many producers and consumers, each
/// cell with its own sequence number; it never allocates or locks.
class IndexQueue
{
public:
    IndexQueue()
    {
        for (std::size_t i = 0; i < queueCapacity; ++i)
            cells_[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool push(int index) noexcept
    {
        auto at = tail_.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells_[at & (queueCapacity - 1)];
            const auto sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(at);
            if (lag == 0)
            {
                if (tail_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed))
                {
                    cell.index = index;
                    cell.sequence.store(at + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
                return false; // full
            else
                at = tail_.load(std::memory_order_relaxed);
        }
    }

    bool pop(int& index) noexcept
    {
        auto at = head_.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells_[at & (queueCapacity - 1)];
            const auto sequence = cell.sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(at + 1);
            if (lag == 0)
            {
                if (head_.compare_exchange_weak(at, at + 1, std::memory_order_relaxed))
                {
                    index = cell.index;
                    cell.sequence.store(at + queueCapacity, std::memory_order_release);
                    return true;
                }
            }
            else if (lag < 0)
                return false; // empty
            else
                at = head_.load(std::memory_order_relaxed);
        }
    }

private:
    struct Cell
    {
        std::atomic<std::size_t> sequence;
        int index = -1;
    };
    std::array<Cell, queueCapacity> cells_;
    alignas(64) std::atomic<std::size_t> tail_ { 0 };
    alignas(64) std::atomic<std::size_t> head_ { 0 };
};

/// Runs the slot's work once its state moved from queued to underway here.
void runClaimed(Slot& slot) noexcept
{
    const unsigned own = readFloatControl();
    useFloatControl(slot.floatControl);
    (*slot.work)();
    useFloatControl(own);
}

class Workers
{
public:
    static Workers& instance()
    {
        // Never destroyed: its threads may outlive every static that would end them.
        static Workers* const workers = [] {
            auto* made = new Workers;
            made_.store(made);
            return made;
        }();
        return *workers;
    }
    /// The workers when they were made already, else null.
    static Workers* existing() noexcept { return made_.load(); }

    int take(const std::function<void()>* work)
    {
        const std::lock_guard lock(placesLock_);
        if (free_.empty())
            return -1;
        const int index = free_.back();
        free_.pop_back();
        slots_[static_cast<std::size_t>(index)].work = work;
        return index;
    }

    void give(int index)
    {
        const std::lock_guard lock(placesLock_);
        free_.push_back(index);
    }

    Slot& slot(int index) noexcept { return slots_[static_cast<std::size_t>(index)]; }
    bool running() const noexcept { return count_ > 0; }

    /// Queues the job; the workers find it on their own, nobody is woken.
    bool post(int index) noexcept
    {
        posted_.fetch_add(1, std::memory_order_relaxed);
        return queue_.push(index);
    }
    std::uint64_t posted() const noexcept { return posted_.load(std::memory_order_relaxed); }

    void follow(int priority) noexcept { wantedPriority_.store(std::max(priority, lowestPriority)); }

    /// How long a job may have run before a joiner takes its worker for starved.
    std::int64_t starvedAfterNs() const noexcept
    {
        return std::max<std::int64_t>(4 * longestRunNs_.load(std::memory_order_relaxed),
                                      std::chrono::duration_cast<std::chrono::nanoseconds>(starvedAfter).count());
    }

private:
    Workers()
    {
        free_.reserve(slotCount);
        for (int i = static_cast<int>(slotCount) - 1; i >= 0; --i)
            free_.push_back(i);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int wanted = cores > 1 ? static_cast<int>(std::clamp(cores / 2, 1u, 4u)) : 0;
        for (int i = 0; i < wanted; ++i)
        {
            std::promise<bool> placed;
            auto answer = placed.get_future();
            std::thread worker([this, &placed] {
                sched_param param {};
                param.sched_priority = lowestPriority;
                // Without a real-time place a worker could be put aside
                // mid-job while the audio thread waits for it: then none.
                const bool realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
                if (realtime)
                    platform::keep_stack_resident(&param);
                placed.set_value(realtime);
                if (realtime)
                    work_();
            });
            if (!answer.get())
            {
                worker.join();
                break;
            }
            pthread_setname_np(worker.native_handle(), "vyr:ahead");
            worker.detach();
            ++count_;
        }
    }

    void work_() noexcept
    {
        int triedPriority = lowestPriority;
        auto lastJob = Clock::now() - busyWindow;
        bool justWorked = false;
        for (;;)
        {
            follow_(triedPriority);
            int index = -1;
            // Spinning only right after a job: between naps one look is enough.
            if (!queue_.pop(index) && !(justWorked && spinForJob_(index)))
            {
                justWorked = false;
                std::this_thread::sleep_for(Clock::now() - lastJob < busyWindow ? shortNap : longNap);
                continue;
            }
            justWorked = true;
            lastJob = Clock::now();
            Slot& slot = slots_[static_cast<std::size_t>(index)];
            // Stamped before the claim: a joiner that sees it underway reads this start.
            const std::int64_t started = nowNs();
            slot.startedAt.store(started, std::memory_order_relaxed);
            std::uint32_t expected = queued;
            // A stale index (its job already joined) finds no queued state.
            if (!slot.state.compare_exchange_strong(expected, underway, std::memory_order_acq_rel))
                continue;
            runClaimed(slot);
            const std::int64_t took = nowNs() - started;
            if (took > longestRunNs_.load(std::memory_order_relaxed))
                longestRunNs_.store(took, std::memory_order_relaxed);
            slot.state.store(done, std::memory_order_release);
            // A system call only for a joiner that gave up spinning.
            slot.state.notify_all();
        }
    }

    /// Looks for a job for a little while.
    bool spinForJob_(int& index) noexcept
    {
        const auto until = Clock::now() + spinFor;
        for (int spin = 1;; ++spin)
        {
            if (queue_.pop(index))
                return true;
#if defined(__SSE__)
            _mm_pause();
#endif
            if (spin % 64 == 0 && Clock::now() >= until)
                return false;
        }
    }

    /// Takes the priority the audio thread asked for, once each time it
    /// changes; where the system grants less, the worker stays where it is.
    void follow_(int& tried) noexcept
    {
        const int wanted = wantedPriority_.load();
        if (wanted == tried)
            return;
        tried = wanted;
        sched_param param {};
        param.sched_priority = wanted;
        (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    }

    std::array<Slot, slotCount> slots_;
    IndexQueue queue_;
    std::mutex placesLock_;
    std::vector<int> free_;
    static inline std::atomic<Workers*> made_ { nullptr };
    std::atomic<int> wantedPriority_ { lowestPriority };
    std::atomic<std::int64_t> longestRunNs_ { 0 };
    std::atomic<std::uint64_t> posted_ { 0 };
    int count_ = 0;
};

} // namespace

AheadJob::AheadJob(std::function<void()> work) : work_(std::move(work))
{
    auto& workers = Workers::instance();
    if (workers.running())
        slot_ = workers.take(&work_);
}

AheadJob::~AheadJob()
{
    join();
    if (slot_ >= 0)
        Workers::instance().give(slot_);
}

bool AheadJob::workersRun()
{
    return Workers::instance().running();
}

std::uint64_t AheadJob::posted() noexcept
{
    const Workers* workers = Workers::existing();
    return workers != nullptr ? workers->posted() : 0;
}

void AheadJob::followThisThread() noexcept
{
    // The audio library's device threads get their scheduling when they are
    // made, which the C library keeps: asking costs no system call then.
    int policy = SCHED_OTHER;
    sched_param param {};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0)
        return;
    if (Workers* workers = Workers::existing())
        workers->follow(policy == SCHED_FIFO || policy == SCHED_RR ? param.sched_priority : lowestPriority);
}

bool AheadJob::post() noexcept
{
    if (slot_ < 0)
        return false;
    auto& workers = Workers::instance();
    Slot& slot = workers.slot(slot_);
    slot.floatControl = readFloatControl();
    slot.state.store(queued, std::memory_order_release);
    if (workers.post(slot_))
        return true;
    // The queue is full: unless a stale index of this place has claimed it
    // meanwhile, nothing runs.
    std::uint32_t expected = queued;
    const bool withdrawn = slot.state.compare_exchange_strong(expected, idle, std::memory_order_acq_rel);
    return !withdrawn;
}

void AheadJob::join() noexcept
{
    if (slot_ < 0)
        return;
    Slot& slot = Workers::instance().slot(slot_);
    std::uint32_t state = slot.state.load(std::memory_order_acquire);
    if (state == idle)
        return;
    if (state == queued && slot.state.compare_exchange_strong(state, underway, std::memory_order_acq_rel))
    {
        runClaimed(slot);
        slot.state.store(idle, std::memory_order_release);
        return;
    }
    // A worker runs it: a block's work of one player, a fraction of a block.
    // Spinning, the wait lasts no longer than what is left of that work.
    auto& workers = Workers::instance();
    for (int spin = 1; (state = slot.state.load(std::memory_order_acquire)) == underway; ++spin)
    {
#if defined(__SSE__)
        _mm_pause();
#endif
        if (spin % 256 == 0 && nowNs() - slot.startedAt.load(std::memory_order_relaxed) > workers.starvedAfterNs())
            slot.state.wait(underway, std::memory_order_acquire);
    }
    slot.state.store(idle, std::memory_order_relaxed);
}

} // namespace Audio
