#include "model/atomic_file.h"

#include "model/file_calls.h"
#include "model/written_files.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utility {

namespace {

std::runtime_error failure(const boost::filesystem::path& target, const std::string& reason)
{
    return std::runtime_error("Unable to write " + target.string() + ": " + reason);
}

} // namespace

boost::filesystem::path temporary_beside(const boost::filesystem::path& target)
{
    static thread_local std::mt19937_64 generator(std::random_device {}());
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(generator()));
    return target.parent_path() / ("." + target.filename().string() + suffix + ".tmp");
}

namespace {

/// Forces a file's (or folder's) content to disk.
bool syncPath(const boost::filesystem::path& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

/// A buffered stream into a new file, opened by its path as the system
/// takes it: a folder or file name that is no valid UTF-8 (a name from an
/// older system) is written where it is, not where its repaired text points.
/// Every call's result is looked at: a write is repeated until all of it is
/// on disk or it fails, and finish() also checks the sync, the size the file
/// ended up with and the close, since a full disk may show at any of them.
class NewFileStream final : public juce::OutputStream
{
public:
    explicit NewFileStream(const boost::filesystem::path& file)
        : calls_(file_calls()), fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666))
    {
        if (fd_ < 0)
            fail(errno);
    }
    ~NewFileStream() override
    {
        if (fd_ >= 0)
            calls_->close(fd_); // a failed write: the file goes anyway
    }

    /// Why the file cannot be written; empty while nothing failed.
    const std::string& problem() const noexcept { return problem_; }

    /// Writes what is buffered, forces the file to disk, checks that it holds
    /// every byte written and closes it; false on any failure.
    bool finish()
    {
        flush();
        if (problem_.empty() && calls_->sync(fd_) != 0)
            fail(errno);
        struct stat info {};
        if (problem_.empty() && ::fstat(fd_, &info) != 0)
            fail(errno);
        if (problem_.empty() && info.st_size != extent_)
            problem_ = "the disk kept " + std::to_string(info.st_size) + " of its " + std::to_string(extent_)
                       + " bytes";
        const int fd = std::exchange(fd_, -1);
        if (calls_->close(fd) != 0 && problem_.empty())
            fail(errno);
        return problem_.empty();
    }

    void flush() override
    {
        std::size_t done = 0;
        while (problem_.empty() && done < buffered_)
        {
            const auto wrote = calls_->write(fd_, buffer_.data() + done, buffered_ - done, written_ + juce::int64(done));
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0)
                fail(errno);
            else if (wrote == 0)
                fail(ENOSPC); // nothing written and no error: no room
            else
                done += std::min(static_cast<std::size_t>(wrote), buffered_ - done);
        }
        written_ += static_cast<juce::int64>(done);
        extent_ = std::max(extent_, written_);
        buffered_ = 0;
    }
    bool setPosition(juce::int64 position) override
    {
        flush();
        if (problem_.empty() && ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
            fail(errno);
        if (problem_.empty())
            written_ = position;
        return problem_.empty();
    }
    // The XML writer asks for the position at every attribute: no system call.
    juce::int64 getPosition() override { return written_ + static_cast<juce::int64>(buffered_); }
    bool write(const void* data, size_t bytes) override
    {
        const auto* from = static_cast<const char*>(data);
        while (problem_.empty() && bytes > 0)
        {
            if (buffered_ == buffer_.size())
                flush();
            const auto piece = std::min(bytes, buffer_.size() - buffered_);
            std::memcpy(buffer_.data() + buffered_, from, piece);
            buffered_ += piece;
            from += piece;
            bytes -= piece;
        }
        return problem_.empty();
    }
    // The XML writer indents with this: not one call per byte.
    bool writeRepeatedByte(juce::uint8 byte, size_t times) override
    {
        while (problem_.empty() && times > 0)
        {
            if (buffered_ == buffer_.size())
                flush();
            const auto piece = std::min(times, buffer_.size() - buffered_);
            std::memset(buffer_.data() + buffered_, byte, piece);
            buffered_ += piece;
            times -= piece;
        }
        return problem_.empty();
    }

private:
    void fail(int error)
    {
        if (problem_.empty())
            problem_ = std::strerror(error);
    }

    std::shared_ptr<FileCalls> calls_;
    int fd_;
    std::string problem_;
    std::array<char, 16384> buffer_ {};
    std::size_t buffered_ = 0;
    /// Where the buffer starts in the file.
    juce::int64 written_ = 0;
    /// How long the file must be: the end of the furthest write.
    juce::int64 extent_ = 0;
};

} // namespace

void write_file_atomically(const boost::filesystem::path& target, const std::function<void(juce::OutputStream&)>& body)
{
    const auto temporary = temporary_beside(target);
    const auto discard = [&] { ::unlink(temporary.c_str()); };
    try
    {
        {
            // The name is fresh, so the stream starts an empty file rather than appending.
            NewFileStream stream(temporary);
            if (!stream.problem().empty())
                throw failure(target, stream.problem());
            body(stream);
            if (!stream.finish())
                throw failure(target, stream.problem());
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            throw failure(target, std::strerror(errno));
    }
    catch (...)
    {
        discard();
        throw;
    }
    // The rename itself reaches the disk with the folder.
    syncPath(target.parent_path().empty() ? boost::filesystem::path(".") : target.parent_path(), O_RDONLY | O_DIRECTORY);
}

bool sync_folder(const boost::filesystem::path& folder) noexcept
{
    return syncPath(folder.empty() ? boost::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

void write_file_atomically(const boost::filesystem::path& target, const std::vector<std::uint8_t>& bytes)
{
    // A write that fails shows when the file is finished, with the system's reason.
    write_file_atomically(target, [&](juce::OutputStream& stream) {
        if (!bytes.empty())
            stream.write(bytes.data(), bytes.size());
    });
}

std::string not_a_file(const boost::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::strerror(errno);
    if (S_ISREG(info.st_mode))
        return {};
    const char* kind = S_ISDIR(info.st_mode)    ? "a folder"
                       : S_ISFIFO(info.st_mode) ? "a named pipe"
                       : S_ISSOCK(info.st_mode) ? "a socket"
                       : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                         : "no kind of file known";
    return std::string("it is not a file but ") + kind;
}

int open_file_for_reading(const boost::filesystem::path& file, std::string& problem)
{
    // A named pipe would block the open until something writes into it, and
    // a device may act on being opened: neither is opened at all.
    problem = not_a_file(file);
    if (!problem.empty())
        return -1;
    // Non-blocking, in case the file was replaced since it was looked at.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
    {
        problem = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        problem = "it is not a file";
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::vector<std::uint8_t> read_whole_file(const boost::filesystem::path& file)
{
    const auto unable = [&file](const std::string& reason) {
        return std::runtime_error("Unable to read " + file.string() + ": " + reason);
    };
    std::string problem;
    const int fd = open_file_for_reading(file, problem);
    if (fd < 0)
        throw unable(problem);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer { fd };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw unable(std::strerror(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    for (;;)
    {
        if (done == bytes.size())
            bytes.resize(done + 65536); // the file may have grown since
        const auto got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw unable(std::strerror(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

void copy_file_atomically(const boost::filesystem::path& from, const boost::filesystem::path& to)
{
    write_file_atomically(to, read_whole_file(from));
}

ContentWritten write_file_if_changed(const boost::filesystem::path& target,
                                     const std::function<void(juce::OutputStream&)>& body)
{
    juce::MemoryOutputStream content;
    body(content);
    const auto key = written_files::content_key(content.getData(), content.getDataSize());
    // A file this process wrote or compared with the same content, untouched since, is not read back.
    if (written_files::unchanged(target, key))
        return { false, key };
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<std::size_t>(info.st_size) == content.getDataSize())
    {
        try
        {
            const auto onDisk = read_whole_file(target);
            if (onDisk.size() == content.getDataSize()
                && std::memcmp(onDisk.data(), content.getData(), content.getDataSize()) == 0)
            {
                written_files::remember(target, key);
                return { false, key };
            }
        }
        catch (const std::runtime_error&)
        {
            // Unreadable: written anew.
        }
    }
    write_file_atomically(target, [&](juce::OutputStream& stream) {
        if (content.getDataSize() > 0)
            stream.write(content.getData(), content.getDataSize());
    });
    written_files::remember(target, key);
    return { true, key };
}

} // namespace Utility
