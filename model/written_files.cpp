#include "model/written_files.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/stat.h>

namespace Utility::written_files {

namespace {

struct Record
{
    std::uint64_t key;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
};

struct Memo
{
    std::mutex mutex;
    std::unordered_map<std::string, Record> records;
};

Memo& memo()
{
    static Memo instance;
    return instance;
}

bool examine(const boost::filesystem::path& file, std::uint64_t key, Record& record) noexcept
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    record = { key, info.st_dev, info.st_ino, info.st_size, info.st_mtim };
    return true;
}

bool same(const Record& a, const Record& b) noexcept
{
    return a.key == b.key && a.device == b.device && a.inode == b.inode && a.size == b.size
           && a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

} // namespace

std::uint64_t content_key(const void* data, std::size_t size) noexcept
{
    return std::hash<std::string_view> {}(std::string_view(static_cast<const char*>(data), size)) ^ size;
}

bool unchanged(const boost::filesystem::path& file, std::uint64_t key) noexcept
{
    Record now {};
    if (!examine(file, key, now))
        return false;
    try
    {
        auto& m = memo();
        std::lock_guard lock(m.mutex);
        const auto found = m.records.find(file.string());
        return found != m.records.end() && same(found->second, now);
    }
    catch (...)
    {
        return false;
    }
}

void remember(const boost::filesystem::path& file, std::uint64_t key) noexcept
{
    Record now {};
    const bool present = examine(file, key, now);
    try
    {
        auto& m = memo();
        std::lock_guard lock(m.mutex);
        if (present)
            m.records[file.string()] = now;
        else
            m.records.erase(file.string());
    }
    catch (...)
    {
        // Not remembering only costs the next save a comparison.
    }
}

} // namespace Utility::written_files
