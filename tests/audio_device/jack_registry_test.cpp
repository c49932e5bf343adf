// The test servers' own clean-up of JACK's server registry.
#include "tests/support/jack_registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// jackd's layout: magic, protocol, shm type, sizes, then eight places of a
// pid and a 257-byte name, 264 bytes apart from offset 24.
constexpr std::size_t headerLength = 2136;
constexpr std::size_t firstPlace = 24;
constexpr std::size_t placeLength = 264;

struct fake_registry
{
    std::string name = "/vyr-test-jack-registry-" + std::to_string(::getpid());
    unsigned char* bytes = nullptr;

    explicit fake_registry(std::uint32_t magic)
    {
        const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        EXPECT_NE(fd, -1);
        EXPECT_EQ(::ftruncate(fd, 70744), 0);
        bytes = static_cast<unsigned char*>(::mmap(nullptr, headerLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        ::close(fd);
        std::memcpy(bytes, &magic, 4);
        const std::int32_t sizes[] = { 1, 70744, static_cast<std::int32_t>(headerLength), 268 };
        std::memcpy(bytes + 8, sizes, sizeof sizes);
    }
    ~fake_registry()
    {
        ::munmap(bytes, headerLength);
        ::shm_unlink(name.c_str());
    }
    pid_t& pid(int place) { return *reinterpret_cast<pid_t*>(bytes + firstPlace + place * placeLength); }
    char* server_name(int place) { return reinterpret_cast<char*>(bytes + firstPlace + place * placeLength + 4); }
};

pid_t dead_pid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST(JackRegistry, PlacesOfDeadServersAreFreedAndLiveOnesKept)
{
    fake_registry registry(0x4a41434b);
    registry.pid(0) = ::getpid();
    std::strcpy(registry.server_name(0), "jack-0:live");
    registry.pid(3) = dead_pid();
    std::strcpy(registry.server_name(3), "jack-0:killed");

    EXPECT_EQ(vyr::test::reclaim_dead_jack_servers(registry.name.c_str()), 1);
    EXPECT_EQ(registry.pid(0), ::getpid());
    EXPECT_STREQ(registry.server_name(0), "jack-0:live");
    EXPECT_EQ(registry.pid(3), 0);
    EXPECT_STREQ(registry.server_name(3), "");
}

TEST(JackRegistry, ARegistryOfAnotherLayoutIsLeftAlone)
{
    fake_registry registry(0x12345678);
    const pid_t gone = dead_pid();
    registry.pid(1) = gone;
    EXPECT_EQ(vyr::test::reclaim_dead_jack_servers(registry.name.c_str()), 0);
    EXPECT_EQ(registry.pid(1), gone);
    EXPECT_EQ(vyr::test::reclaim_dead_jack_servers("/vyr-no-such-registry"), 0);
}
