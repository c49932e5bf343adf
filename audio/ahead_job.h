#pragma once
// Work the audio thread hands to a few real-time worker threads, to be done
// before the next block needs it: a loop player stretches its next block's
// audio there, on another core, while the rest of the song renders and
// between device callbacks. Whoever needs the result first joins the job:
// one still queued runs on the joining thread, one running is waited for
// (a job is one block's work of one player). Posting wakes nobody: the
// workers look for jobs on their own, so the audio thread makes no system
// call. Where the system grants no real-time threads there are no workers,
// and every job posted runs where it is joined, as if it had never been
// handed on.
#include <cstdint>
#include <functional>

namespace Audio {

class AheadJob
{
public:
    /// Main thread: a job that runs `work`, on a worker or on the thread
    /// that joins it. Starts the workers with the first job.
    explicit AheadJob(std::function<void()> work);
    /// Joins the job.
    ~AheadJob();
    AheadJob(const AheadJob&) = delete;
    AheadJob& operator=(const AheadJob&) = delete;

    /// Audio thread: hands the work on to a worker. Returns false when it
    /// could not be (no workers, or all job places taken); then nothing runs.
    /// A posted job is joined before it is posted again.
    bool post() noexcept;
    /// Returns once the posted work is done, running it here when no worker
    /// has started it. Nothing when nothing is posted. Never allocates.
    void join() noexcept;

    /// Jobs posted in this process so far (any thread; for tests).
    static std::uint64_t posted() noexcept;
    /// Whether worker threads run posted jobs in this process.
    static bool workersRun();
    /// Audio thread, when its device starts: the workers run at this
    /// thread's real-time priority from now on (at least the lowest one),
    /// so that nothing the audio thread outranks holds up a job it waits for.
    static void followThisThread() noexcept;

private:
    std::function<void()> work_;
    /// The job's place in the workers' table, or -1 when it has none.
    int slot_ = -1;
};

} // namespace Audio
