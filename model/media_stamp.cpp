#include "model/media_stamp.h"

#include "model/written_files.h"

namespace Utility {

bool MediaStamp::current(const boost::filesystem::path& file, const Version& version) const
{
    std::uint64_t key = 0;
    {
        std::lock_guard lock(mutex_);
        if (file_.empty() || file_ != file.native() || version_ != version)
            return false;
        key = key_;
    }
    return written_files::unchanged(file, key);
}

void MediaStamp::record(const boost::filesystem::path& file, Version version, std::uint64_t key)
{
    std::lock_guard lock(mutex_);
    file_ = file.native();
    version_ = std::move(version);
    key_ = key;
}

} // namespace Utility
