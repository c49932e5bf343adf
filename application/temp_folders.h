#pragma once
// The application's temporary folders: one private folder per user inside the
// system's temporary directory ($TMPDIR, else /tmp), created 0700, checked to
// be a real folder owned by the user and never followed through a symlink.
// Inside it, the folder wiped at every start and the media staging folder are
// distinct.
#include <boost/filesystem/path.hpp>

namespace Application::temp_folders {

/// The per-user folder, made (or checked) on every call.
/// Throws std::runtime_error when it cannot be made safe.
boost::filesystem::path user_root();

/// Removes the start-up folder ("VYR") with everything in it, a plain file of
/// that name as well, and creates it again empty.
boost::filesystem::path reset_startup_folder();

/// The staging folder used while songs are saved; made when missing,
/// replacing a plain file of that name.
boost::filesystem::path staging_folder();

} // namespace Application::temp_folders
