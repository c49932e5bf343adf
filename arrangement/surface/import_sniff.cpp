#include "arrangement/surface/import_sniff.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace event_surface {

namespace {

enum class file_kind { midi, audio };

/// Closes the descriptor when it goes.
struct descriptor
{
    int fd;
    ~descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

/// The file's kind, or nothing with `reason` filled in.
std::optional<file_kind> sniff(const std::string& path, std::string& reason)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
    {
        reason = errno == ENOENT ? "the file does not exist" : std::string("it cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode))
    {
        reason = "it is a folder";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode))
    {
        reason = "it is not a regular file";
        return std::nullopt;
    }
    // O_NONBLOCK, and a second look at the opened file: a path swapped for a
    // FIFO between the two calls still cannot block.
    descriptor file { ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) };
    if (file.fd < 0)
    {
        reason = std::string("it cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        reason = "it is not a regular file";
        return std::nullopt;
    }
    char head[4] = {};
    std::size_t got = 0;
    while (got < sizeof head)
    {
        const ssize_t n = ::read(file.fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            reason = std::string("it cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof head)
    {
        reason = "it is too short to be a media file";
        return std::nullopt;
    }
    return std::memcmp(head, "MThd", 4) == 0 ? file_kind::midi : file_kind::audio;
}

} // namespace

sorted_import_paths sort_import_paths(const std::vector<std::string>& paths)
{
    sorted_import_paths sorted;
    for (const auto& path : paths)
    {
        std::string reason;
        const auto kind = sniff(path, reason);
        if (!kind)
            sorted.failed.push_back({ path, std::move(reason) });
        else if (*kind == file_kind::midi)
            sorted.midi.push_back(path);
        else
            sorted.audio.push_back(path);
    }
    return sorted;
}

} // namespace event_surface
