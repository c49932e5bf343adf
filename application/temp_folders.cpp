#include "application/temp_folders.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Application::temp_folders {

namespace {

fs::path systemTempDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? fs::path(tmp) : fs::path("/tmp");
}

// A folder that is a real directory (not a link), ours, and private.
void ensurePrivateFolder(const fs::path& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw std::runtime_error("Unable to create the temporary folder " + folder.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        throw std::runtime_error("Unable to inspect the temporary folder " + folder.string() + ": " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw std::runtime_error("The temporary folder " + folder.string() + " is not a private folder of this user");
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("Unable to make the temporary folder " + folder.string() + " private");
}

} // namespace

fs::path user_root()
{
    const auto root = systemTempDirectory() / ("brevant-vyr2-" + std::to_string(::getuid()));
    ensurePrivateFolder(root);
    return root;
}

fs::path reset_startup_folder()
{
    const auto folder = user_root() / "VYR";
    fs::remove_all(folder); // removes links themselves, never what they point to
    if (!fs::create_directories(folder))
        throw std::runtime_error("Unable to create VYR temporary directory (in " + folder.string() + ")");
    fs::permissions(folder, fs::owner_all);
    return folder;
}

fs::path staging_folder()
{
    const auto folder = user_root() / "staging";
    boost::system::error_code error;
    const auto status = fs::symlink_status(folder, error);
    if (fs::exists(status) && !fs::is_directory(status))
        fs::remove(folder);
    ensurePrivateFolder(folder);
    return folder;
}

} // namespace Application::temp_folders
