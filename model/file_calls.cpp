#include "model/file_calls.h"

#include <mutex>

#include <unistd.h>

namespace Utility {

ssize_t FileCalls::write(int fd, const void* data, std::size_t bytes, std::int64_t)
{
    return ::write(fd, data, bytes);
}

int FileCalls::sync(int fd)
{
    return ::fsync(fd);
}

int FileCalls::close(int fd)
{
    return ::close(fd);
}

namespace {

struct InUse
{
    std::mutex mutex;
    std::shared_ptr<FileCalls> calls = std::make_shared<FileCalls>();
};

InUse& inUse()
{
    static InUse instance;
    return instance;
}

} // namespace

std::shared_ptr<FileCalls> file_calls()
{
    auto& in = inUse();
    std::lock_guard lock(in.mutex);
    return in.calls;
}

std::shared_ptr<FileCalls> replace_file_calls(std::shared_ptr<FileCalls> calls)
{
    auto& in = inUse();
    std::lock_guard lock(in.mutex);
    auto former = std::move(in.calls);
    in.calls = calls != nullptr ? std::move(calls) : std::make_shared<FileCalls>();
    return former;
}

} // namespace Utility
