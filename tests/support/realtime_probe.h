#pragma once
// Counts, on the threads a test watches, what a real-time thread must never
// do: allocate or free memory, lock a mutex, make a system call. Programs
// that link the probe have their allocator and their mutex calls passed
// through it (under a sanitizer, through the sanitizer's allocator hooks);
// system calls are caught by the kernel's syscall user dispatch, so that
// those made inside the C library and other libraries count too. Only the
// threads being watched pay for any of it.
//
// A watched thread's futex calls inside a mutex call count as that mutex's
// waits, not as system calls. Mutexes that a test names (by the memory of the
// object holding them) have their holds timed on every thread, and what is
// allocated and freed while one is held is counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::test::realtime_probe {

/// One mutex a watched thread locked.
struct lock_use
{
    const void* mutex = nullptr;
    std::uint64_t locks = 0;
    /// Lock calls that had to wait in the kernel for another holder.
    std::uint64_t waits = 0;
    std::int64_t longestWaitNs = 0;
    /// Where it was first locked, and the thread's tag then.
    std::vector<void*> stack;
    std::uint64_t tag = 0;
    /// The return address of that first lock call: the place that locks it.
    const void* caller = nullptr;
};

/// Where the first event of a kind happened. System calls carry their number,
/// the instruction after the call and the word on top of the stack (mostly
/// the return address of the library call that made it).
struct sighting
{
    long syscall = -1;
    std::vector<void*> stack;
    /// The thread's tag at the time (a test tags each block with its number).
    std::uint64_t tag = 0;
    explicit operator bool() const noexcept { return !stack.empty(); }
};

/// What a thread did while it was watched.
struct tally
{
    std::uint64_t allocations = 0;
    std::uint64_t frees = 0;
    /// Lock calls that may wait (try-locks never do and count apart).
    std::uint64_t locks = 0;
    std::uint64_t tryLocks = 0;
    std::uint64_t syscalls = 0;
    std::vector<lock_use> lockUses;
    sighting firstAllocation;
    sighting firstFree;
    sighting firstSyscall;
};

/// A thread the probe can watch. Records live for the whole process.
class thread
{
public:
    /// The calling thread, made ready to be watched.
    static thread& current();
    /// The threads of the process named `name` (as pthread_setname_np names
    /// them), each made ready from within itself through a signal.
    static std::vector<thread*> named(const std::string& name);

    /// Any thread: counts from now on, or stops counting.
    void watch(bool on) noexcept;
    /// Any thread: a number that goes with what the thread is seen doing next.
    void tag(std::uint64_t value) noexcept;
    /// Whether the kernel reports this thread's system calls to the probe.
    bool countsSyscalls() const noexcept;
    /// What the thread did while watched since the last take; clears it.
    /// Call while the thread is not watched.
    tally take();
    int tid() const noexcept;

    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

protected:
    thread() = default;
    ~thread() = default;
};

/// Watches a thread for the scope's life.
class watching
{
public:
    explicit watching(thread& watched) noexcept : watched_(watched) { watched_.watch(true); }
    ~watching() { watched_.watch(false); }
    watching(const watching&) = delete;
    watching& operator=(const watching&) = delete;

private:
    thread& watched_;
};

/// The longest holds and waits of the mutexes inside one object's memory.
struct lock_times
{
    /// Holds on threads not being watched (the main thread's).
    std::int64_t longestHoldNs = 0;
    /// Holds and waits on watched threads (the audio thread's).
    std::int64_t longestWatchedHoldNs = 0;
    std::int64_t longestWatchedWaitNs = 0;
    std::uint64_t locks = 0;
    /// Allocations and frees made while a thread not watched held one of them.
    std::uint64_t allocationsWhileHeld = 0;
    std::uint64_t freesWhileHeld = 0;
    /// Where the first of those happened.
    sighting firstWhileHeld;
};

/// Mutexes whose holds are timed, named by the object that holds them.
namespace timed_locks {
/// Times every mutex that lies in [object, object + size) from now on;
/// false when the probe's table is full.
bool add(const void* object, std::size_t size);
/// The times of the mutexes in the object added with that address.
lock_times of(const void* object);
/// Forgets every object. Call while no other thread locks them.
void clear();
} // namespace timed_locks

/// The call stack as "function (file:line)" lines, for a failure message.
std::string describe(const std::vector<void*>& stack);

} // namespace vyr::test::realtime_probe
