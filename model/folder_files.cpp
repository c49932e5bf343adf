#include "model/folder_files.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Utility {

void for_each_regular_file(const boost::filesystem::path& folder, const std::function<void(std::string_view name)>& visit,
                           boost::system::error_code& error)
{
    error.clear();
    DIR* const listing = ::opendir(folder.c_str());
    if (listing == nullptr)
    {
        error.assign(errno, boost::system::system_category());
        return;
    }
    struct Closer
    {
        DIR* listing;
        ~Closer() { ::closedir(listing); }
    } const closer { listing };
    for (;;)
    {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr)
        {
            if (errno != 0)
                error.assign(errno, boost::system::system_category());
            return;
        }
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) // file systems that do not say
        {
            struct stat info {};
            regular = ::fstatat(::dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        }
        if (regular)
            visit(std::string_view(entry->d_name, std::strlen(entry->d_name)));
    }
}

} // namespace Utility
