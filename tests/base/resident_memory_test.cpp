// What the audio thread runs stays locked in memory once touched, where the
// system allows locking without bound, and nothing else does: the heap's
// peaks go back to the system. Run in a child process, so that the locks stay there.
#include "base/resident_memory.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <vector>
#include <fstream>
#include <string>

namespace {

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

long locked_kib()
{
    return status_kib("VmLck:");
}

long resident_kib()
{
    return status_kib("VmRSS:");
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

constexpr long mib = 1024;

TEST(ResidentMemory, WhatTheAudioThreadRunsIsLockedAndTheHeapIsNot)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer builds keep their memory unlocked";
#else
    const int status = in_child([] {
        if (!platform::keep_audio_code_resident())
            return 2;
        if (locked_kib() <= 0)
            return 3; // the program's code
        // A stack.
        const long beforeStack = locked_kib();
        int here = 0;
        if (!platform::keep_stack_resident(&here) || locked_kib() <= beforeStack)
            return 4;
        // An engine buffer: locked, but resident only where it is touched.
        constexpr std::size_t size = 32 << 20;
        void* buffer = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        const long beforeBuffer = locked_kib();
        const long residentBefore = resident_kib();
        if (buffer == MAP_FAILED || !platform::keep_resident(buffer, size) || locked_kib() < beforeBuffer + 32 * mib)
            return 5;
        if (resident_kib() > residentBefore + 4 * mib)
            return 6;
        // The heap's peaks are not locked, and what is freed goes back to the system.
        const long lockedBeforeHeap = locked_kib();
        std::vector<char*> blocks;
        for (int i = 0; i < 1024; ++i)
        {
            blocks.push_back(static_cast<char*>(std::malloc(64 << 10)));
            std::memset(blocks.back(), 1, 64 << 10);
        }
        const long peak = resident_kib();
        if (locked_kib() != lockedBeforeHeap)
            return 7;
        for (char* block : blocks)
            std::free(block);
        malloc_trim(0);
        return resident_kib() < peak - 48 * mib ? 0 : 8;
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
        return !platform::keep_audio_code_resident() && locked_kib() == 0 ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
#endif
}

} // namespace
