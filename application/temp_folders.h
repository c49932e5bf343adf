#pragma once
// The application's temporary folders: one private folder per user inside the
// system's temporary directory ($TMPDIR, else /tmp), created 0700, checked to
// be a real folder owned by the user and never followed through a symlink.
// Inside it, the folder wiped at every start and the media staging folder are
// distinct. Each running instance has a start-up folder of its own.
#include <boost/filesystem/path.hpp>

namespace Application::temp_folders {

/// The per-user folder, made (or checked) on every call.
/// Throws std::runtime_error when it cannot be made safe.
boost::filesystem::path user_root();

/// This running instance's start-up folder, "VYR-<process id>", made empty
/// and locked (a lock file beside it) while the holder lives. Instances run
/// side by side: a folder is wiped only once its instance has ended.
class startup_folder
{
public:
    /// Removes the start-up folders of instances that no longer run (and the
    /// former shared folder "VYR", a plain file of that name as well), then
    /// makes this instance's own. Throws std::runtime_error "Unable to create
    /// VYR temporary directory (in <path>)" when it cannot be made. Main thread.
    startup_folder();
    /// Removes the folder and releases the lock.
    ~startup_folder();
    startup_folder(const startup_folder&) = delete;
    startup_folder& operator=(const startup_folder&) = delete;

    const boost::filesystem::path& path() const noexcept { return folder_; }

private:
    boost::filesystem::path folder_;
    int lock_ = -1;
};

/// The staging folder used while songs are saved; made when missing,
/// replacing a plain file of that name.
boost::filesystem::path staging_folder();

} // namespace Application::temp_folders
