// Built without sanitizer instrumentation (the hooks run inside the
// allocator and inside signal handlers); VYR_PROBE_SANITIZED says whether the
// program around it is sanitized, whose allocator then reports through hooks.
#include "tests/support/realtime_probe.h"

#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifndef PR_SET_SYSCALL_USER_DISPATCH
#define PR_SET_SYSCALL_USER_DISPATCH 59
#define PR_SYS_DISPATCH_OFF 0
#define PR_SYS_DISPATCH_ON 1
#define SYSCALL_DISPATCH_FILTER_ALLOW 0
#define SYSCALL_DISPATCH_FILTER_BLOCK 1
#endif

#if defined(__x86_64__)
// The only code whose system calls the kernel lets through while a thread is
// watched: the call the probe makes on a watched thread's behalf, and the
// return from its signal handlers. The kernel judges a call by the address
// after its instruction, so the region reaches past the last one.
extern "C" long vyr_probe_raw_syscall(long number, long a1, long a2, long a3, long a4, long a5, long a6);
extern "C" void vyr_probe_restorer();
extern "C" char vyr_probe_gadgets_begin[];
extern "C" char vyr_probe_gadgets_end[];
asm(R"(
    .text
    .p2align 4
    .globl vyr_probe_gadgets_begin
    .hidden vyr_probe_gadgets_begin
vyr_probe_gadgets_begin:
    .globl vyr_probe_raw_syscall
    .hidden vyr_probe_raw_syscall
    .type vyr_probe_raw_syscall, @function
vyr_probe_raw_syscall:
    movq %rdi, %rax
    movq %rsi, %rdi
    movq %rdx, %rsi
    movq %rcx, %rdx
    movq %r8, %r10
    movq %r9, %r8
    movq 8(%rsp), %r9
    syscall
    ret
    .size vyr_probe_raw_syscall, .-vyr_probe_raw_syscall
    .globl vyr_probe_restorer
    .hidden vyr_probe_restorer
    .type vyr_probe_restorer, @function
vyr_probe_restorer:
    movq $15, %rax
    syscall
    ud2
    .size vyr_probe_restorer, .-vyr_probe_restorer
    .globl vyr_probe_gadgets_end
    .hidden vyr_probe_gadgets_end
vyr_probe_gadgets_end:
)");
#define VYR_PROBE_COUNTS_SYSCALLS 1
#else
#define VYR_PROBE_COUNTS_SYSCALLS 0
#endif

namespace vyr::test::realtime_probe {

namespace {

constexpr int stackDepth = 24;
constexpr std::size_t lockTableSize = 64;
constexpr std::size_t recordCount = 128;
constexpr std::size_t rangeCount = 1024;

std::int64_t nowNs() noexcept
{
    // CLOCK_MONOTONIC through the vDSO: no system call.
    return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::nanoseconds(1);
}

void raiseMax(std::atomic<std::int64_t>& most, std::int64_t value) noexcept
{
    std::int64_t seen = most.load(std::memory_order_relaxed);
    while (value > seen && !most.compare_exchange_weak(seen, value, std::memory_order_relaxed))
    {
    }
}

struct frames
{
    std::array<void*, stackDepth> at {};
    int count = 0;
    long syscall = -1;
    std::uint64_t tag = 0;
};

struct lock_entry
{
    std::atomic<const void*> mutex { nullptr };
    const void* caller = nullptr;
    std::atomic<std::uint64_t> locks { 0 };
    std::atomic<std::uint64_t> waits { 0 };
    std::atomic<std::int64_t> longestWait { 0 };
    frames where;
};

struct record final : thread
{
    std::atomic<int> tid { 0 };
    std::atomic<bool> ready { false };
    std::atomic<bool> watched { false };
    std::atomic<std::uint64_t> tag { 0 };
    bool armed = false;
    /// Read by the kernel at each of the thread's system calls.
    volatile char selector = SYSCALL_DISPATCH_FILTER_ALLOW;
    std::atomic<std::uint64_t> allocations { 0 };
    std::atomic<std::uint64_t> frees { 0 };
    std::atomic<std::uint64_t> locks { 0 };
    std::atomic<std::uint64_t> tryLocks { 0 };
    std::atomic<std::uint64_t> syscalls { 0 };
    std::atomic<bool> sawAllocation { false };
    std::atomic<bool> sawFree { false };
    std::atomic<bool> sawSyscall { false };
    frames firstAllocation;
    frames firstFree;
    frames firstSyscall;
    std::array<lock_entry, lockTableSize> lockTable;
    // The thread's own, never read by another:
    /// Inside the probe's own work, where nothing counts.
    int inside = 0;
    /// Inside a mutex call, whose futex calls are the mutex's waits.
    int inLock = 0;
    std::uint64_t lockFutexCalls = 0;
};

std::array<record, recordCount> records;
std::atomic<std::size_t> recordsUsed { 0 };
// Initial-exec: reaching it never allocates, in the allocator or in a signal handler.
thread_local record* self __attribute__((tls_model("initial-exec"))) = nullptr;

record* watchedSelf() noexcept
{
    record* r = self;
    return r != nullptr && r->inside == 0 && r->watched.load(std::memory_order_relaxed) ? r : nullptr;
}

struct inside_probe
{
    explicit inside_probe(record& r) noexcept : r(r) { ++r.inside; }
    ~inside_probe() { --r.inside; }
    record& r;
};

void capture(record& r, frames& into) noexcept
{
    into.count = backtrace(into.at.data(), stackDepth);
    into.tag = r.tag.load(std::memory_order_relaxed);
}

void countWhileHeld(bool allocation) noexcept;

void countAllocation() noexcept
{
    countWhileHeld(true);
    if (record* r = watchedSelf())
    {
        const inside_probe guard(*r);
        r->allocations.fetch_add(1, std::memory_order_relaxed);
        if (!r->sawAllocation.exchange(true))
            capture(*r, r->firstAllocation);
    }
}

void countFree() noexcept
{
    countWhileHeld(false);
    if (record* r = watchedSelf())
    {
        const inside_probe guard(*r);
        r->frees.fetch_add(1, std::memory_order_relaxed);
        if (!r->sawFree.exchange(true))
            capture(*r, r->firstFree);
    }
}

// Mutexes in the objects a test named, timed on every thread.
struct range
{
    std::atomic<std::uintptr_t> begin { 0 };
    std::atomic<std::uintptr_t> end { 0 };
    std::atomic<std::int64_t> longestHold { 0 };
    std::atomic<std::int64_t> longestWatchedHold { 0 };
    std::atomic<std::int64_t> longestWatchedWait { 0 };
    std::atomic<std::uint64_t> locks { 0 };
    std::atomic<std::uint64_t> allocationsWhileHeld { 0 };
    std::atomic<std::uint64_t> freesWhileHeld { 0 };
    std::atomic<bool> sawWhileHeld { false };
    frames firstWhileHeld;
    // The holder's own (the mutex guards them):
    std::int64_t since = 0;
    int depth = 0;
    bool watchedHolder = false;
    range* outer = nullptr;
};

std::array<range, rangeCount> ranges;
std::atomic<std::size_t> rangesUsed { 0 };
/// The named mutex the thread holds (the innermost), while it is not watched.
thread_local range* heldRange __attribute__((tls_model("initial-exec"))) = nullptr;
thread_local int insideHeldCount __attribute__((tls_model("initial-exec"))) = 0;

range* findRange(const void* mutex) noexcept
{
    const std::size_t used = rangesUsed.load(std::memory_order_acquire);
    const auto at = reinterpret_cast<std::uintptr_t>(mutex);
    for (std::size_t i = 0; i < used; ++i)
        if (at >= ranges[i].begin.load(std::memory_order_relaxed) && at < ranges[i].end.load(std::memory_order_relaxed))
            return &ranges[i];
    return nullptr;
}

void countWhileHeld(bool allocation) noexcept
{
    range* held = heldRange;
    if (held == nullptr || insideHeldCount > 0)
        return;
    ++insideHeldCount;
    (allocation ? held->allocationsWhileHeld : held->freesWhileHeld).fetch_add(1, std::memory_order_relaxed);
    if (!held->sawWhileHeld.exchange(true))
    {
        held->firstWhileHeld.count = backtrace(held->firstWhileHeld.at.data(), stackDepth);
        held->firstWhileHeld.tag = 0;
    }
    --insideHeldCount;
}

void acquired(range& timed, bool watched, std::int64_t waited, std::int64_t at) noexcept
{
    if (timed.depth++ == 0)
    {
        timed.since = at;
        timed.watchedHolder = watched;
        // A watched thread's allocations count as its own already.
        if (!watched)
        {
            timed.outer = heldRange;
            heldRange = &timed;
        }
    }
    timed.locks.fetch_add(1, std::memory_order_relaxed);
    if (watched)
        raiseMax(timed.longestWatchedWait, waited);
}

void released(range& timed, std::int64_t at) noexcept
{
    if (timed.depth > 0 && --timed.depth == 0)
    {
        raiseMax(timed.watchedHolder ? timed.longestWatchedHold : timed.longestHold, at - timed.since);
        if (heldRange == &timed)
            heldRange = timed.outer;
    }
}

void noteLock(record& r, const void* mutex, const void* caller, bool tryOnly, std::int64_t waited,
              bool waitedInKernel) noexcept
{
    const inside_probe guard(r);
    if (tryOnly)
    {
        r.tryLocks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    r.locks.fetch_add(1, std::memory_order_relaxed);
    for (lock_entry& entry : r.lockTable)
    {
        const void* held = entry.mutex.load(std::memory_order_relaxed);
        if (held != nullptr && held != mutex)
            continue;
        if (held == nullptr)
        {
            capture(r, entry.where);
            entry.caller = caller;
            entry.mutex.store(mutex, std::memory_order_release);
        }
        entry.locks.fetch_add(1, std::memory_order_relaxed);
        if (waitedInKernel)
            entry.waits.fetch_add(1, std::memory_order_relaxed);
        raiseMax(entry.longestWait, waited);
        return;
    }
}

/// Runs a mutex call, counting it on a watched thread and timing it where the mutex is named.
template <class Call>
int lockCall(const void* mutex, const void* caller, bool tryOnly, bool timedKind, Call&& call) noexcept
{
    record* r = watchedSelf();
    range* timed = timedKind ? findRange(mutex) : nullptr;
    if (r == nullptr && timed == nullptr)
        return call();
    const std::int64_t before = nowNs();
    std::uint64_t futexBefore = 0;
    if (r != nullptr)
    {
        ++r->inLock;
        futexBefore = r->lockFutexCalls;
    }
    const int result = call();
    const std::int64_t after = nowNs();
    if (r != nullptr)
    {
        --r->inLock;
        noteLock(*r, mutex, caller, tryOnly, after - before, r->lockFutexCalls != futexBefore);
    }
    if (timed != nullptr && result == 0)
        acquired(*timed, r != nullptr, after - before, after);
    return result;
}

template <class Call>
int unlockCall(const void* mutex, bool timedKind, Call&& call) noexcept
{
    if (timedKind)
        if (range* timed = findRange(mutex))
            released(*timed, nowNs()); // still the holder here
    record* r = watchedSelf();
    if (r != nullptr)
        ++r->inLock;
    const int result = call();
    if (r != nullptr)
        --r->inLock;
    return result;
}

/// The next definition of a C library function after the program's own
/// (the sanitizer's interceptor, else the C library's).
template <class Fn>
Fn next(std::atomic<Fn>& cache, const char* name) noexcept
{
    Fn fn = cache.load(std::memory_order_acquire);
    if (fn == nullptr)
    {
        fn = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
        if (fn == nullptr)
            std::abort();
        cache.store(fn, std::memory_order_release);
    }
    return fn;
}

using mutex_fn = int (*)(pthread_mutex_t*);
using mutex_timed_fn = int (*)(pthread_mutex_t*, const struct timespec*);
using rwlock_fn = int (*)(pthread_rwlock_t*);
using rwlock_timed_fn = int (*)(pthread_rwlock_t*, const struct timespec*);

std::atomic<mutex_fn> nextMutexLock { nullptr };
std::atomic<mutex_fn> nextMutexTrylock { nullptr };
std::atomic<mutex_timed_fn> nextMutexTimedlock { nullptr };
std::atomic<mutex_fn> nextMutexUnlock { nullptr };
std::atomic<rwlock_fn> nextRdlock { nullptr };
std::atomic<rwlock_fn> nextWrlock { nullptr };
std::atomic<rwlock_timed_fn> nextTimedRdlock { nullptr };
std::atomic<rwlock_timed_fn> nextTimedWrlock { nullptr };
std::atomic<rwlock_fn> nextTryRdlock { nullptr };
std::atomic<rwlock_fn> nextTryWrlock { nullptr };
std::atomic<rwlock_fn> nextRwUnlock { nullptr };

/// The sanitizer's runtime, whose own bookkeeping (its futexes, its shadow
/// memory) makes system calls on any thread: not the program's.
std::uintptr_t runtimeBegin = 0;
std::uintptr_t runtimeEnd = 0;

#if VYR_PROBE_SANITIZED
/// The code of the sanitizer's runtime library (gcc links it as a library of its own).
void findRuntime()
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return;
    char line[4096];
    std::uintptr_t begin = UINTPTR_MAX, end = 0;
    while (std::fgets(line, sizeof line, maps) != nullptr)
    {
        unsigned long from = 0, to = 0;
        const bool runtime = std::strstr(line, "/libtsan.so") != nullptr || std::strstr(line, "/libasan.so") != nullptr
            || std::strstr(line, "/libubsan.so") != nullptr;
        if (runtime && std::strstr(line, " r-xp ") != nullptr && std::sscanf(line, "%lx-%lx", &from, &to) == 2)
        {
            begin = std::min<std::uintptr_t>(begin, from);
            end = std::max<std::uintptr_t>(end, to);
        }
    }
    std::fclose(maps);
    if (begin < end)
    {
        runtimeBegin = begin;
        runtimeEnd = end;
    }
}
#else
void findRuntime() {}
#endif

#if VYR_PROBE_COUNTS_SYSCALLS
constexpr unsigned long kernelRestorerFlag = 0x04000000; // SA_RESTORER
constexpr int armSignal = 62;                            // a real-time signal nothing else here uses

struct kernel_sigaction
{
    void (*handler)(int, siginfo_t*, void*);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};

long raw(long number, long a1 = 0, long a2 = 0, long a3 = 0, long a4 = 0, long a5 = 0) noexcept
{
    return vyr_probe_raw_syscall(number, a1, a2, a3, a4, a5, 0);
}

bool installHandler(int signal, void (*handler)(int, siginfo_t*, void*), unsigned long flags) noexcept
{
    // Straight to the kernel: a sanitizer's deferred signal delivery would
    // run the handler too late, and only our own return may follow it.
    kernel_sigaction action { handler, SA_SIGINFO | kernelRestorerFlag | flags, vyr_probe_restorer, ~0UL };
    return raw(SYS_rt_sigaction, signal, reinterpret_cast<long>(&action), 0, sizeof action.mask) == 0;
}

/// A watched thread made a system call: count it, then make it from here.
void onSyscall(int, siginfo_t* info, void* context) noexcept
{
    auto* machine = static_cast<ucontext_t*>(context);
    greg_t* regs = machine->uc_mcontext.gregs;
    const long number = info->si_syscall;
    record* r = self;
    // The runtime's own calls: made from its code, or the pipe its memory
    // probe makes through the C library. (Other calls that return into the
    // runtime are the program's, passed on by its interceptors.)
    const auto inRuntime = [](std::uintptr_t address) { return address >= runtimeBegin && address < runtimeEnd; };
    const auto at = static_cast<std::uintptr_t>(regs[REG_RIP]);
    const bool runtimePipe = (number == SYS_pipe || number == SYS_pipe2) && runtimeBegin < runtimeEnd
        && inRuntime(*reinterpret_cast<std::uintptr_t*>(regs[REG_RSP]));
    const bool runtime = inRuntime(at) || runtimePipe;
    if (r != nullptr && r->inside == 0 && !runtime && r->watched.load(std::memory_order_relaxed))
    {
        if (r->inLock > 0 && number == SYS_futex)
            ++r->lockFutexCalls;
        else
        {
            r->syscalls.fetch_add(1, std::memory_order_relaxed);
            if (!r->sawSyscall.exchange(true))
            {
                r->firstSyscall.syscall = number;
                r->firstSyscall.at[0] = reinterpret_cast<void*>(regs[REG_RIP]);
                r->firstSyscall.at[1] = *reinterpret_cast<void**>(regs[REG_RSP]);
                r->firstSyscall.count = 2;
                r->firstSyscall.tag = r->tag.load(std::memory_order_relaxed);
            }
        }
    }
    switch (number)
    {
    case SYS_rt_sigreturn:
    case SYS_clone:
    case SYS_clone3:
    case SYS_fork:
    case SYS_vfork:
    case SYS_execve:
        // Calls that cannot be made on another stack: the thread makes it
        // itself, once more, and is no longer stopped at its calls.
        if (r != nullptr)
            r->selector = SYSCALL_DISPATCH_FILTER_ALLOW;
        regs[REG_RIP] -= 2; // the length of the syscall instruction
        return;
    case SYS_rt_sigprocmask:
    {
        // Made here it would change the handler's own mask (all blocked),
        // and report that mask as the thread's: it acts on the mask the
        // thread returns to instead, and never blocks the probe's signal.
        auto* mask = reinterpret_cast<unsigned long*>(&machine->uc_sigmask);
        const auto* set = reinterpret_cast<const unsigned long*>(regs[REG_RSI]);
        auto* old = reinterpret_cast<unsigned long*>(regs[REG_RDX]);
        const unsigned long before = *mask;
        if (set != nullptr)
        {
            switch (regs[REG_RDI])
            {
            case SIG_BLOCK: *mask |= *set; break;
            case SIG_UNBLOCK: *mask &= ~*set; break;
            case SIG_SETMASK: *mask = *set; break;
            default: regs[REG_RAX] = -EINVAL; return;
            }
            *mask &= ~(1UL << (SIGSYS - 1));
        }
        if (old != nullptr)
            *old = before;
        regs[REG_RAX] = 0;
        return;
    }
    default:
        regs[REG_RAX] = vyr_probe_raw_syscall(number, regs[REG_RDI], regs[REG_RSI], regs[REG_RDX], regs[REG_R10],
                                              regs[REG_R8], regs[REG_R9]);
    }
}
#endif

/// Makes the calling thread's record; safe in a signal handler.
void armSelf() noexcept
{
    if (self != nullptr)
        return;
    const std::size_t index = recordsUsed.fetch_add(1);
    if (index >= recordCount)
        return;
    record& r = records[index];
#if VYR_PROBE_COUNTS_SYSCALLS
    r.tid.store(static_cast<int>(raw(SYS_gettid)));
    r.armed = raw(SYS_prctl, PR_SET_SYSCALL_USER_DISPATCH, PR_SYS_DISPATCH_ON,
                  reinterpret_cast<long>(vyr_probe_gadgets_begin), vyr_probe_gadgets_end - vyr_probe_gadgets_begin,
                  reinterpret_cast<long>(&r.selector))
        == 0;
#else
    r.tid.store(static_cast<int>(gettid()));
#endif
    self = &r;
    r.ready.store(true, std::memory_order_release);
}

#if VYR_PROBE_COUNTS_SYSCALLS
void onArm(int, siginfo_t*, void*) noexcept
{
    armSelf();
}
#endif

void installOnce()
{
    static const bool installed = [] {
        // The first backtrace loads the unwinder; not inside a watched call.
        std::array<void*, 4> warm {};
        (void)backtrace(warm.data(), static_cast<int>(warm.size()));
        findRuntime();
#if VYR_PROBE_COUNTS_SYSCALLS
        installHandler(SIGSYS, onSyscall, 0);
        installHandler(armSignal, onArm, SA_RESTART);
#endif
        return true;
    }();
    (void)installed;
}

record* recordOf(int tid) noexcept
{
    const std::size_t used = std::min(recordsUsed.load(), recordCount);
    for (std::size_t i = used; i-- > 0;)
        if (records[i].ready.load(std::memory_order_acquire) && records[i].tid.load() == tid)
            return &records[i];
    return nullptr;
}

std::vector<void*> stackOf(const frames& f)
{
    return { f.at.begin(), f.at.begin() + std::clamp(f.count, 0, stackDepth) };
}

sighting takeSighting(std::atomic<bool>& saw, const frames& f)
{
    sighting s;
    if (saw.load(std::memory_order_acquire))
    {
        s.syscall = f.syscall;
        s.stack = stackOf(f);
        s.tag = f.tag;
        saw.store(false);
    }
    return s;
}

} // namespace

thread& thread::current()
{
    installOnce();
    armSelf();
    if (self == nullptr)
        throw std::runtime_error("the real-time probe has no room for another thread");
    return *self;
}

std::vector<thread*> thread::named(const std::string& name)
{
    installOnce();
    std::vector<int> tids;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            const int tid = std::atoi(entry->d_name);
            if (tid <= 0)
                continue;
            char path[64];
            std::snprintf(path, sizeof path, "/proc/self/task/%d/comm", tid);
            if (std::FILE* comm = std::fopen(path, "r"))
            {
                char text[32] {};
                if (std::fgets(text, sizeof text, comm) != nullptr)
                {
                    text[std::strcspn(text, "\n")] = '\0';
                    if (name == text)
                        tids.push_back(tid);
                }
                std::fclose(comm);
            }
        }
        closedir(tasks);
    }
    std::vector<thread*> found;
    for (const int tid : tids)
    {
        record* r = recordOf(tid);
#if VYR_PROBE_COUNTS_SYSCALLS
        if (r == nullptr && syscall(SYS_tgkill, getpid(), tid, armSignal) == 0)
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while ((r = recordOf(tid)) == nullptr && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
#endif
        if (r != nullptr)
            found.push_back(r);
    }
    return found;
}

void thread::watch(bool on) noexcept
{
    auto& r = static_cast<record&>(*this);
    if (on)
    {
        r.watched.store(true);
        if (r.armed)
            r.selector = SYSCALL_DISPATCH_FILTER_BLOCK;
    }
    else
    {
        r.selector = SYSCALL_DISPATCH_FILTER_ALLOW;
        r.watched.store(false);
    }
}

void thread::tag(std::uint64_t value) noexcept
{
    static_cast<record&>(*this).tag.store(value, std::memory_order_relaxed);
}

bool thread::countsSyscalls() const noexcept
{
    return static_cast<const record&>(*this).armed;
}

int thread::tid() const noexcept
{
    return static_cast<const record&>(*this).tid.load();
}

tally thread::take()
{
    auto& r = static_cast<record&>(*this);
    tally t;
    t.allocations = r.allocations.exchange(0);
    t.frees = r.frees.exchange(0);
    t.locks = r.locks.exchange(0);
    t.tryLocks = r.tryLocks.exchange(0);
    t.syscalls = r.syscalls.exchange(0);
    t.firstAllocation = takeSighting(r.sawAllocation, r.firstAllocation);
    t.firstFree = takeSighting(r.sawFree, r.firstFree);
    t.firstSyscall = takeSighting(r.sawSyscall, r.firstSyscall);
    for (lock_entry& entry : r.lockTable)
    {
        const void* mutex = entry.mutex.load(std::memory_order_acquire);
        if (mutex == nullptr)
            break;
        t.lockUses.push_back({ mutex, entry.locks.exchange(0), entry.waits.exchange(0), entry.longestWait.exchange(0),
                               stackOf(entry.where), entry.where.tag, entry.caller });
    }
    for (lock_entry& entry : r.lockTable)
        entry.mutex.store(nullptr);
    return t;
}

namespace timed_locks {

bool add(const void* object, std::size_t size)
{
    const std::size_t index = rangesUsed.load();
    if (index >= rangeCount)
        return false;
    range& slot = ranges[index];
    slot.longestHold = 0;
    slot.longestWatchedHold = 0;
    slot.longestWatchedWait = 0;
    slot.locks = 0;
    slot.allocationsWhileHeld = 0;
    slot.freesWhileHeld = 0;
    slot.sawWhileHeld = false;
    slot.depth = 0;
    slot.outer = nullptr;
    slot.begin.store(reinterpret_cast<std::uintptr_t>(object));
    slot.end.store(reinterpret_cast<std::uintptr_t>(object) + size);
    rangesUsed.store(index + 1, std::memory_order_release);
    return true;
}

lock_times of(const void* object)
{
    const std::size_t used = rangesUsed.load(std::memory_order_acquire);
    for (std::size_t i = 0; i < used; ++i)
        if (ranges[i].begin.load() == reinterpret_cast<std::uintptr_t>(object))
        {
            range& r = ranges[i];
            lock_times times { r.longestHold.load(), r.longestWatchedHold.load(), r.longestWatchedWait.load(),
                               r.locks.load(), r.allocationsWhileHeld.load(), r.freesWhileHeld.load(), {} };
            times.firstWhileHeld = takeSighting(r.sawWhileHeld, r.firstWhileHeld);
            return times;
        }
    return {};
}

void clear()
{
    rangesUsed.store(0);
    for (range& slot : ranges)
    {
        slot.begin.store(0);
        slot.end.store(0);
    }
}

} // namespace timed_locks

std::string describe(const std::vector<void*>& stack)
{
    // addr2line reads the debug information; one run per file of code.
    Dl_info own {};
    dladdr(reinterpret_cast<void*>(&describe), &own);
    char program[4096] {};
    if (readlink("/proc/self/exe", program, sizeof program - 1) < 0)
        program[0] = '\0';
    std::map<std::string, std::vector<std::pair<std::size_t, std::uintptr_t>>> byFile;
    std::vector<std::string> lines(stack.size(), "?");
    for (std::size_t i = 0; i < stack.size(); ++i)
    {
        Dl_info info {};
        if (dladdr(stack[i], &info) == 0 || info.dli_fname == nullptr)
            continue;
        const std::string file = info.dli_fbase == own.dli_fbase && program[0] != '\0' ? program : info.dli_fname;
        // A return address: the call is the instruction before it.
        const auto offset = reinterpret_cast<std::uintptr_t>(stack[i]) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
        byFile[file].emplace_back(i, offset);
        lines[i] = std::string(info.dli_sname != nullptr ? info.dli_sname : "?") + " in " + info.dli_fname;
    }
    for (const auto& [file, frames] : byFile)
    {
        // -i: inlined calls too, each address's group begun by the address (-a).
        std::string command = "addr2line -a -i -f -C -e '" + file + "'";
        for (const auto& [index, offset] : frames)
        {
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<std::size_t>(offset));
            command += hex;
        }
        std::FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            continue;
        char function[4096], where[4096];
        std::size_t group = 0;
        std::string text;
        const auto flush = [&] {
            if (group > 0 && group <= frames.size() && !text.empty())
                lines[frames[group - 1].first] = text;
            text.clear();
        };
        while (std::fgets(function, sizeof function, pipe) != nullptr)
        {
            function[std::strcspn(function, "\n")] = '\0';
            if (std::strncmp(function, "0x", 2) == 0)
            {
                flush();
                ++group;
                continue;
            }
            if (std::fgets(where, sizeof where, pipe) == nullptr)
                break;
            where[std::strcspn(where, "\n")] = '\0';
            if (std::strcmp(function, "??") == 0)
                continue;
            const char* slash = std::strrchr(where, '/');
            text += (text.empty() ? "" : ", inlined in ") + std::string(function) + " ("
                + (slash != nullptr ? slash + 1 : where) + ")";
        }
        flush();
        pclose(pipe);
    }
    // The probe's own frames on top and the thread's start below say nothing.
    std::string text;
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find("realtime_probe") != std::string::npos)
        ++first;
    for (std::size_t i = first; i < lines.size(); ++i)
    {
        if (lines[i].find("start_thread") != std::string::npos || lines[i].find("__libc_start") != std::string::npos)
            break;
        text += "    " + lines[i] + "\n";
    }
    return text;
}

} // namespace vyr::test::realtime_probe

using namespace vyr::test::realtime_probe;

#if VYR_PROBE_SANITIZED
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void onSanitizerAllocation(const volatile void*, std::size_t) noexcept
{
    countAllocation();
}

void onSanitizerFree(const volatile void* pointer) noexcept
{
    if (pointer != nullptr)
        countFree();
}

const int sanitizerHooks = __sanitizer_install_malloc_and_free_hooks(onSanitizerAllocation, onSanitizerFree);

} // namespace
#else
// The program's allocator: the C library's, counted.
extern "C" {

void* __libc_malloc(std::size_t size);
void __libc_free(void* pointer);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);

void* malloc(std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc(size);
}

void free(void* pointer) noexcept
{
    if (pointer != nullptr)
        countFree();
    __libc_free(pointer);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept
{
    countAllocation();
    if (pointer != nullptr)
        countFree();
    return __libc_realloc(pointer, size);
}

void* reallocarray(void* pointer, std::size_t count, std::size_t size) noexcept
{
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(pointer, bytes);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    countAllocation();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return ENOMEM;
    *out = pointer;
    return 0;
}

void* valloc(std::size_t size) noexcept
{
    countAllocation();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept
{
    countAllocation();
    return __libc_pvalloc(size);
}

} // extern "C"
#endif

// The program's mutex calls: the next definition's (the sanitizer's or the
// C library's), counted and timed.
extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept
{
    return lockCall(mutex, __builtin_return_address(0), false, true,
                    [&] { return next(nextMutexLock, "pthread_mutex_lock")(mutex); });
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept
{
    return lockCall(mutex, __builtin_return_address(0), true, true,
                    [&] { return next(nextMutexTrylock, "pthread_mutex_trylock")(mutex); });
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const struct timespec* until) noexcept
{
    return lockCall(mutex, __builtin_return_address(0), false, true,
                    [&] { return next(nextMutexTimedlock, "pthread_mutex_timedlock")(mutex, until); });
}

int pthread_mutex_unlock(pthread_mutex_t* mutex) noexcept
{
    return unlockCall(mutex, true, [&] { return next(nextMutexUnlock, "pthread_mutex_unlock")(mutex); });
}

// Readers hold a read-write lock side by side, so its holds are not timed.
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept
{
    return lockCall(lock, __builtin_return_address(0), false, false,
                    [&] { return next(nextRdlock, "pthread_rwlock_rdlock")(lock); });
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept
{
    return lockCall(lock, __builtin_return_address(0), false, false,
                    [&] { return next(nextWrlock, "pthread_rwlock_wrlock")(lock); });
}

int pthread_rwlock_timedrdlock(pthread_rwlock_t* lock, const struct timespec* until) noexcept
{
    return lockCall(lock, __builtin_return_address(0), false, false,
                    [&] { return next(nextTimedRdlock, "pthread_rwlock_timedrdlock")(lock, until); });
}

int pthread_rwlock_timedwrlock(pthread_rwlock_t* lock, const struct timespec* until) noexcept
{
    return lockCall(lock, __builtin_return_address(0), false, false,
                    [&] { return next(nextTimedWrlock, "pthread_rwlock_timedwrlock")(lock, until); });
}

int pthread_rwlock_tryrdlock(pthread_rwlock_t* lock) noexcept
{
    return lockCall(lock, __builtin_return_address(0), true, false,
                    [&] { return next(nextTryRdlock, "pthread_rwlock_tryrdlock")(lock); });
}

int pthread_rwlock_trywrlock(pthread_rwlock_t* lock) noexcept
{
    return lockCall(lock, __builtin_return_address(0), true, false,
                    [&] { return next(nextTryWrlock, "pthread_rwlock_trywrlock")(lock); });
}

int pthread_rwlock_unlock(pthread_rwlock_t* lock) noexcept
{
    return unlockCall(lock, false, [&] { return next(nextRwUnlock, "pthread_rwlock_unlock")(lock); });
}

} // extern "C"
