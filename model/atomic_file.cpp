#include "model/atomic_file.h"

#include "model/written_files.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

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
class NewFileStream final : public juce::OutputStream
{
public:
    explicit NewFileStream(const boost::filesystem::path& file)
        : fd_(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666))
    {
        if (fd_ < 0)
            error_ = errno;
    }
    ~NewFileStream() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    /// The first error met, 0 while there is none.
    int error() const noexcept { return error_; }

    /// Writes what is buffered and forces the file to disk; false on failure.
    bool sync()
    {
        flush();
        if (error_ == 0 && ::fsync(fd_) != 0)
            error_ = errno;
        return error_ == 0;
    }

    void flush() override
    {
        std::size_t done = 0;
        while (error_ == 0 && done < buffered_)
        {
            const auto wrote = ::write(fd_, buffer_.data() + done, buffered_ - done);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                error_ = wrote < 0 ? errno : ENOSPC;
            else
                done += static_cast<std::size_t>(wrote);
        }
        written_ += static_cast<juce::int64>(buffered_);
        buffered_ = 0;
    }
    bool setPosition(juce::int64 position) override
    {
        flush();
        if (error_ == 0 && ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
            error_ = errno;
        if (error_ == 0)
            written_ = position;
        return error_ == 0;
    }
    // The XML writer asks for the position at every attribute: no system call.
    juce::int64 getPosition() override { return written_ + static_cast<juce::int64>(buffered_); }
    bool write(const void* data, size_t bytes) override
    {
        const auto* from = static_cast<const char*>(data);
        while (error_ == 0 && bytes > 0)
        {
            if (buffered_ == buffer_.size())
                flush();
            const auto piece = std::min(bytes, buffer_.size() - buffered_);
            std::memcpy(buffer_.data() + buffered_, from, piece);
            buffered_ += piece;
            from += piece;
            bytes -= piece;
        }
        return error_ == 0;
    }
    // The XML writer indents with this: not one call per byte.
    bool writeRepeatedByte(juce::uint8 byte, size_t times) override
    {
        while (error_ == 0 && times > 0)
        {
            if (buffered_ == buffer_.size())
                flush();
            const auto piece = std::min(times, buffer_.size() - buffered_);
            std::memset(buffer_.data() + buffered_, byte, piece);
            buffered_ += piece;
            times -= piece;
        }
        return error_ == 0;
    }

private:
    int fd_;
    int error_ = 0;
    std::array<char, 16384> buffer_ {};
    std::size_t buffered_ = 0;
    /// Where the buffer starts in the file.
    juce::int64 written_ = 0;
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
            if (stream.error() != 0)
                throw failure(target, std::strerror(stream.error()));
            body(stream);
            if (!stream.sync())
                throw failure(target, std::strerror(stream.error()));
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
    write_file_atomically(target, [&](juce::OutputStream& stream) {
        if (!bytes.empty() && !stream.write(bytes.data(), bytes.size()))
            throw failure(target, "the disk may be full");
    });
}

std::vector<std::uint8_t> read_whole_file(const boost::filesystem::path& file)
{
    const auto unable = [&file](const std::string& reason) {
        return std::runtime_error("Unable to read " + file.string() + ": " + reason);
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw unable(std::strerror(errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } const closer { fd };
    struct stat info {};
    // A folder opens too, and reads as empty: it must not pass for an empty file.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw unable("it is not a file");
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
        if (content.getDataSize() > 0 && !stream.write(content.getData(), content.getDataSize()))
            throw failure(target, "the disk may be full");
    });
    written_files::remember(target, key);
    return { true, key };
}

} // namespace Utility
