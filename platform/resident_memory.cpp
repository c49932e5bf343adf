#include "platform/resident_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace platform {

namespace {

constexpr int ipcLockCapability = 14; // CAP_IPC_LOCK

bool may_lock_without_bound()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY)
        return true;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("CapEff:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> ipcLockCapability & 1u) != 0;
    return false;
}

} // namespace

bool keep_touched_pages_resident()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers map and release their shadow memory in ways locked pages would defeat.
    return false;
#else
    if (!may_lock_without_bound())
        return false;
    if (mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) != 0)
    {
        std::perror("Brevant VYR2: cannot keep its memory resident");
        return false;
    }
    return true;
#endif
}

} // namespace platform
