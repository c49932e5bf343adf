#pragma once
// A disk with a fault at a chosen offset of the files written under a given
// name: no room, a write cut short, bytes lost, a failing sync or close. It
// stands in for the writer's system calls (model/file_calls.h).
#include "model/file_calls.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace vyr::test {

enum class Fault
{
    noRoom,     // the system says ENOSPC once the offset is reached
    cutShort,   // the write stops short at the offset and reports nothing
    lost,       // the bytes past the offset are reported written but never kept
    syncFails,  // fsync reports EIO
    closeFails, // close reports EIO (a network file system tells write errors there)
};

/// A disk with a fault at one offset of every file written under a name holding `ending`.
class FaultyDisk final : public Utility::FileCalls
{
public:
    FaultyDisk(Fault fault, std::int64_t offset, std::string ending)
        : fault_(fault), offset_(offset), ending_(std::move(ending))
    {
    }

    ssize_t write(int fd, const void* data, std::size_t bytes, std::int64_t at) override
    {
        const bool past = at + std::int64_t(bytes) > offset_;
        if (!past || !aimedAt(fd) || (fault_ != Fault::noRoom && fault_ != Fault::cutShort && fault_ != Fault::lost))
            return FileCalls::write(fd, data, bytes, at);
        ++met;
        const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, offset_ - at));
        if (room == 0 && fault_ == Fault::noRoom)
        {
            errno = ENOSPC;
            return -1;
        }
        const auto wrote = room > 0 ? FileCalls::write(fd, data, room, at) : 0;
        return fault_ == Fault::lost ? ssize_t(bytes) : wrote;
    }
    int sync(int fd) override
    {
        if (fault_ != Fault::syncFails || !aimedAt(fd))
            return FileCalls::sync(fd);
        ++met;
        errno = EIO;
        return -1;
    }
    int close(int fd) override
    {
        const bool aimed = fault_ == Fault::closeFails && aimedAt(fd);
        const int result = FileCalls::close(fd);
        if (!aimed)
            return result;
        ++met;
        errno = EIO;
        return -1;
    }

    int met = 0;

private:
    bool aimedAt(int fd) const
    {
        char name[PATH_MAX + 1] {};
        const auto link = "/proc/self/fd/" + std::to_string(fd);
        const auto length = ::readlink(link.c_str(), name, PATH_MAX);
        return length > 0 && std::string(name, std::size_t(length)).find(ending_) != std::string::npos;
    }

    Fault fault_;
    std::int64_t offset_;
    std::string ending_;
};

/// Puts calls in place while it lives.
class installed_calls
{
public:
    explicit installed_calls(std::shared_ptr<Utility::FileCalls> calls) { Utility::replace_file_calls(std::move(calls)); }
    ~installed_calls() { Utility::replace_file_calls(nullptr); }
};

} // namespace vyr::test
