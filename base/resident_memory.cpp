#include "base/resident_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace platform {

namespace {

/// The libraries whose code the audio thread runs, by a part of their file
/// names; the program itself and plug-ins count too.
constexpr std::array audioPathLibraries { "/libc.so",      "/libm.so",       "/libstdc++.so",   "/libgcc_s.so",
                                          "/ld-linux",     "/librubberband", "/libfftw3",       "/libsamplerate",
                                          "/libjack",      "/libasound",     "/libpipewire",    "/libspa" };
constexpr std::array pluginFolders { "/lv2/", "/vst/", "/vst3/", "/lxvst/", "/ladspa/" };

bool onAudioPath(const std::string& file, const std::string& program)
{
    if (file == program)
        return true;
    for (const char* library : audioPathLibraries)
        if (file.find(library) != std::string::npos)
            return true;
    for (const char* folder : pluginFolders)
        if (file.find(folder) != std::string::npos)
            return true;
    return false;
}

constexpr int ipcLockCapability = 14; // CAP_IPC_LOCK

/// Whether the system lets the process lock memory without bound: under a
/// limit, locking the program's code could use all of it up.
bool mayLockWithoutBound()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY)
        return true;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    bool capable = false;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "CapEff:", 7) == 0)
            capable = (std::strtoull(line + 7, nullptr, 16) >> ipcLockCapability & 1u) != 0;
    std::fclose(status);
    return capable;
}

bool lockOnFault(std::uintptr_t begin, std::uintptr_t end)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers map and release their shadow memory in ways locked pages would defeat.
    (void)begin;
    (void)end;
    return false;
#else
    static const bool allowed = mayLockWithoutBound();
    return allowed && mlock2(reinterpret_cast<const void*>(begin), end - begin, MLOCK_ONFAULT) == 0;
#endif
}

/// Calls `f(begin, end, file)` for each mapping of the process.
template <class F>
void forEachMapping(F&& f)
{
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps) != nullptr)
    {
        unsigned long begin = 0, end = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &begin, &end, &pathAt) < 2)
            continue;
        std::string file = line + pathAt;
        if (!file.empty() && file.back() == '\n')
            file.pop_back();
        f(static_cast<std::uintptr_t>(begin), static_cast<std::uintptr_t>(end), file);
    }
    std::fclose(maps);
}

std::mutex lockedLock;
/// The mappings locked so far, so that a second call locks only new ones.
std::set<std::pair<std::uintptr_t, std::uintptr_t>> locked;

bool lockOnce(std::uintptr_t begin, std::uintptr_t end)
{
    const std::lock_guard guard(lockedLock);
    if (locked.count({ begin, end }) != 0)
        return true;
    if (!lockOnFault(begin, end))
        return false;
    locked.insert({ begin, end });
    return true;
}

} // namespace

bool keep_audio_code_resident()
{
    char program[4096] {};
    const auto length = readlink("/proc/self/exe", program, sizeof program - 1);
    const std::string self = length > 0 ? std::string(program, static_cast<std::size_t>(length)) : std::string();
    bool all = true;
    forEachMapping([&](std::uintptr_t begin, std::uintptr_t end, const std::string& file) {
        if (!file.empty() && file.front() == '/' && onAudioPath(file, self))
            all = lockOnce(begin, end) && all;
    });
    return all;
}

bool keep_resident(const void* begin, std::size_t size)
{
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    return size == 0 || lockOnFault(from, from + size);
}

bool keep_stack_resident(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool done = false;
    forEachMapping([&](std::uintptr_t begin, std::uintptr_t end, const std::string&) {
        if (!done && begin <= at && at < end)
            done = lockOnce(begin, end);
    });
    return done;
}

} // namespace platform
