#include "application/temp_folders.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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

namespace {

constexpr const char* startupPrefix = "VYR-";

/// The process id a start-up folder or its lock file is named after; -1 for other names.
long startupOwner(const std::string& name)
{
    if (name.rfind(startupPrefix, 0) != 0)
        return -1;
    auto digits = name.substr(std::strlen(startupPrefix));
    if (digits.size() > 5 && digits.compare(digits.size() - 5, 5, ".lock") == 0)
        digits.resize(digits.size() - 5);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stol(digits);
}

bool processRuns(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

/// Whether the instance `pid` still holds its start-up folder: its lock is
/// taken, or it runs and may be about to take it. This process's own id
/// names a folder of an earlier process with that id.
bool startupFolderInUse(const fs::path& root, long pid)
{
    if (pid == static_cast<long>(::getpid()))
        return false;
    const auto lockFile = root / (startupPrefix + std::to_string(pid) + ".lock");
    const int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
    {
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        if (locked)
            return true;
    }
    return processRuns(pid);
}

/// Removes the start-up folders, and their lock files, of instances that ended.
void removeStaleStartupFolders(const fs::path& root)
{
    boost::system::error_code error;
    fs::remove_all(root / "VYR", error); // the folder all instances once shared
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        const auto name = it->path().filename().string();
        const long pid = startupOwner(name);
        if (pid > 0 && !startupFolderInUse(root, pid))
            stale.push_back(it->path());
    }
    for (const auto& entry : stale)
        fs::remove_all(entry, error); // links themselves, never what they point to
}

} // namespace

startup_folder::startup_folder()
{
    const auto root = user_root();
    removeStaleStartupFolders(root);
    const auto name = startupPrefix + std::to_string(::getpid());
    const auto lockFile = root / (name + ".lock");
    lock_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_ < 0 || ::flock(lock_, LOCK_EX | LOCK_NB) != 0)
    {
        if (lock_ >= 0)
            ::close(lock_);
        throw std::runtime_error("Unable to create VYR temporary directory (in " + (root / name).string() + ")");
    }
    folder_ = root / name;
    boost::system::error_code error;
    fs::remove_all(folder_, error);
    if (!fs::create_directory(folder_, error))
    {
        ::close(lock_);
        throw std::runtime_error("Unable to create VYR temporary directory (in " + folder_.string() + ")");
    }
    fs::permissions(folder_, fs::owner_all, error);
}

startup_folder::~startup_folder()
{
    boost::system::error_code error;
    fs::remove_all(folder_, error);
    fs::remove(folder_.parent_path() / (folder_.filename().string() + ".lock"), error);
    ::close(lock_);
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
