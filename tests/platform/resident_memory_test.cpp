// Pages touched after the lock stay locked in memory, where the system allows
// locking without bound. Run in a child process, so that the lock stays there.
#include "platform/resident_memory.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

long locked_kib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmLck:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

/// Runs `body` in a child process; its exit status.
template <typename Body>
int in_child(Body body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(ResidentMemory, PagesTouchedAfterTheLockAreLocked)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer builds keep their memory unlocked";
#else
    const int status = in_child([] {
        if (!platform::keep_touched_pages_resident())
            return 2;
        const long before = locked_kib();
        constexpr std::size_t size = 16 << 20;
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return 3;
        std::memset(block, 1, size);
        return locked_kib() >= before + 16 * 1024 ? 0 : 4;
    });
    if (status == 2)
        GTEST_SKIP() << "this machine allows no unbounded memory lock";
    EXPECT_EQ(status, 0);
#endif
}

TEST(ResidentMemory, UnderALimitNothingIsLocked)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer builds keep their memory unlocked";
#else
    const int status = in_child([] {
        // A limit of 64 KiB, and without the capability to lock memory, which would lift it.
        const rlimit limit { 64 * 1024, 64 * 1024 };
        if (setrlimit(RLIMIT_MEMLOCK, &limit) != 0)
            return 3;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[2] {};
        if (syscall(SYS_capget, &header, data) != 0)
            return 3;
        data[0].effective &= ~(1u << CAP_IPC_LOCK);
        if (syscall(SYS_capset, &header, data) != 0)
            return 3;
        return !platform::keep_touched_pages_resident() && locked_kib() == 0 ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
#endif
}

} // namespace
