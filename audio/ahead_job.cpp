#include "audio/ahead_job.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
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
};

constexpr std::size_t slotCount = 2048;
constexpr std::size_t queueCapacity = 4096; // a power of two, above slotCount
/// The workers run below the audio device's thread, above every ordinary thread.
constexpr int workerPriority = 1;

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
        static Workers* workers = new Workers;
        return *workers;
    }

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

    bool post(int index) noexcept
    {
        if (!queue_.push(index))
            return false;
        if (sleeping_.load() > 0)
        {
            signal_.fetch_add(1);
            signal_.notify_one();
        }
        return true;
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
                param.sched_priority = workerPriority;
                // Without a real-time place a worker could be put aside
                // mid-job while the audio thread waits for it: then none.
                const bool realtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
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
        for (;;)
        {
            int index = -1;
            if (!queue_.pop(index))
            {
                // Counted as asleep before looking once more, so that a
                // post either sees the sleeper or is seen by that look.
                sleeping_.fetch_add(1);
                const auto seen = signal_.load();
                if (!queue_.pop(index))
                {
                    signal_.wait(seen);
                    sleeping_.fetch_sub(1);
                    continue;
                }
                sleeping_.fetch_sub(1);
            }
            Slot& slot = slots_[static_cast<std::size_t>(index)];
            std::uint32_t expected = queued;
            // A stale index (its job already joined) finds no queued state.
            if (!slot.state.compare_exchange_strong(expected, underway, std::memory_order_acq_rel))
                continue;
            runClaimed(slot);
            slot.state.store(done, std::memory_order_release);
            slot.state.notify_all();
        }
    }

    std::array<Slot, slotCount> slots_;
    IndexQueue queue_;
    std::mutex placesLock_;
    std::vector<int> free_;
    std::atomic<std::uint32_t> signal_ { 0 };
    std::atomic<int> sleeping_ { 0 };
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
    for (int spin = 0; (state = slot.state.load(std::memory_order_acquire)) == underway; ++spin)
    {
        if (spin < 4096)
        {
#if defined(__SSE__)
            _mm_pause();
#endif
            continue;
        }
        // Sleeping lets a worker that shares this core finish.
        slot.state.wait(underway, std::memory_order_acquire);
    }
    slot.state.store(idle, std::memory_order_relaxed);
}

} // namespace Audio
