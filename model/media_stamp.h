#pragma once
// What a clip last wrote into one of its media files, and from which version
// of its content. A save that finds the content at the same version, and the
// file still as it was written (one stat), need not make the file's bytes
// again to compare them. The version is any list of numbers that changes
// whenever the content does (a change count, the shape of a thumbnail).
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Utility {

class MediaStamp
{
public:
    using Version = std::vector<std::uint64_t>;

    /// True when `file` was last written from the content at `version` and
    /// is still, by Utility::written_files, the file written then. Any thread.
    bool current(const boost::filesystem::path& file, const Version& version) const;
    /// Records that `file` now holds the content at `version`, whose bytes
    /// have the written_files content key `key`. Any thread.
    void record(const boost::filesystem::path& file, Version version, std::uint64_t key);

private:
    mutable std::mutex mutex_;
    std::string file_;
    Version version_;
    std::uint64_t key_ = 0;
};

} // namespace Utility
