#include "model/atomic_file.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace Utility {

namespace {

std::runtime_error failure(const boost::filesystem::path& target, const std::string& reason)
{
    return std::runtime_error("Unable to write " + target.string() + ": " + reason);
}

boost::filesystem::path temporaryBeside(const boost::filesystem::path& target)
{
    static thread_local std::mt19937_64 generator(std::random_device {}());
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(generator()));
    return target.parent_path() / ("." + target.filename().string() + suffix + ".tmp");
}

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

} // namespace

void write_file_atomically(const boost::filesystem::path& target, const std::function<void(juce::OutputStream&)>& body)
{
    const auto temporary = temporaryBeside(target);
    const juce::File temporaryFile(juce::String(temporary.string()));
    const auto discard = [&] { ::unlink(temporary.c_str()); };
    try
    {
        {
            // The name is fresh, so the stream starts an empty file rather than appending.
            juce::FileOutputStream stream(temporaryFile, 16384);
            if (stream.failedToOpen())
                throw failure(target, stream.getStatus().getErrorMessage().toStdString());
            body(stream);
            stream.flush();
            if (!stream.getStatus().wasOk())
                throw failure(target, stream.getStatus().getErrorMessage().toStdString());
        }
        if (!syncPath(temporary, O_RDONLY))
            throw failure(target, std::strerror(errno));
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

void write_file_atomically(const boost::filesystem::path& target, const std::vector<std::uint8_t>& bytes)
{
    write_file_atomically(target, [&](juce::OutputStream& stream) {
        if (!bytes.empty() && !stream.write(bytes.data(), bytes.size()))
            throw failure(target, "the disk may be full");
    });
}

bool write_file_if_changed(const boost::filesystem::path& target, const std::function<void(juce::OutputStream&)>& body)
{
    juce::MemoryOutputStream content;
    body(content);
    const juce::File file(juce::String(target.string()));
    if (file.existsAsFile() && file.getSize() == static_cast<juce::int64>(content.getDataSize()))
    {
        juce::MemoryBlock onDisk;
        if (file.loadFileAsData(onDisk) && onDisk.getSize() == content.getDataSize()
            && std::memcmp(onDisk.getData(), content.getData(), content.getDataSize()) == 0)
            return false;
    }
    write_file_atomically(target, [&](juce::OutputStream& stream) {
        if (content.getDataSize() > 0 && !stream.write(content.getData(), content.getDataSize()))
            throw failure(target, "the disk may be full");
    });
    return true;
}

} // namespace Utility
