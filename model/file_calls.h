#pragma once
// The system calls through which every file of a song is written. Tests put
// calls of their own in place to play a disk that fills up, cuts a write
// short or fails to sync or close at a chosen offset; the program itself
// always uses the system's.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <sys/types.h>

namespace Utility {

/// The calls a file writer makes, as write(2), fsync(2) and close(2): each
/// returns what the system call would, with errno set on failure.
class FileCalls
{
public:
    virtual ~FileCalls() = default;
    /// Writes up to `bytes` at the file offset `at` (where the file's position is).
    virtual ssize_t write(int fd, const void* data, std::size_t bytes, std::int64_t at);
    virtual int sync(int fd);
    virtual int close(int fd);
};

/// The calls in use now; the system's unless a test replaced them. Any thread.
std::shared_ptr<FileCalls> file_calls();

/// Puts `calls` in place for every file opened for writing from now on
/// (null restores the system's) and returns the calls it replaced. Tests only.
std::shared_ptr<FileCalls> replace_file_calls(std::shared_ptr<FileCalls> calls);

} // namespace Utility
