#include "tests/support/jack_registry.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyr::test {

namespace {

// The registry header as jackd lays it out (protocol 0): magic, protocol,
// shm type, sizes, then the server places.
constexpr std::uint32_t registryMagic = 0x4a41434b; // "JACK"
constexpr int serverPlaces = 8;
constexpr std::size_t serverNameSize = 257;
constexpr key_t registryLockKey = 0x282929;

struct server_place
{
    pid_t pid;
    char name[serverNameSize];
};

struct registry_header
{
    std::uint32_t magic;
    std::uint16_t protocol;
    std::int32_t type;
    std::int32_t size;
    std::int32_t header_length;
    std::int32_t entry_length;
    server_place servers[serverPlaces];
};

bool process_gone(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// JACK's registry lock: one System V semaphore, taken with undo so that a
// killed holder releases it. Without it no server has run since boot, and
// nothing else can be changing the registry.
class registry_lock
{
public:
    registry_lock() : id_(::semget(registryLockKey, 0, 0))
    {
        held_ = id_ == -1 || change(-1);
    }
    ~registry_lock()
    {
        if (held_ && id_ != -1)
            change(1);
    }
    bool held() const noexcept { return held_; }

private:
    bool change(short by)
    {
        sembuf op { 0, by, SEM_UNDO };
        return ::semop(id_, &op, 1) == 0;
    }
    int id_;
    bool held_ = false;
};

} // namespace

int reclaim_dead_jack_servers(const char* registry)
{
    const int fd = ::shm_open(registry, O_RDWR, 0);
    if (fd == -1)
        return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(sizeof(registry_header)))
    {
        ::close(fd);
        return 0;
    }
    void* mapped = ::mmap(nullptr, sizeof(registry_header), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED)
        return 0;
    auto* header = static_cast<registry_header*>(mapped);
    int freed = 0;
    const bool expected_layout = header->magic == registryMagic && header->protocol == 0
        && header->header_length == static_cast<std::int32_t>(sizeof(registry_header));
    registry_lock lock;
    if (expected_layout && lock.held())
    {
        for (auto& place : header->servers)
        {
            if (place.pid != 0 && process_gone(place.pid))
            {
                place = server_place {};
                ++freed;
            }
        }
    }
    ::munmap(mapped, sizeof(registry_header));
    return freed;
}

} // namespace vyr::test
