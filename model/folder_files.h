#pragma once
// Listing the plain files of a folder by name: the sweeps of a song package
// run at every save over folders of hundreds of media files, where the
// names are all they need.
#include <boost/filesystem/path.hpp>
#include <boost/system/error_code.hpp>

#include <functional>
#include <string_view>

namespace Utility {

/// Calls `visit` with the name of every regular file directly in `folder`
/// (links, folders and other entries are left out), in the order the file
/// system lists them. When the folder cannot be listed (or the listing
/// breaks off), `error` says why. Any thread.
void for_each_regular_file(const boost::filesystem::path& folder, const std::function<void(std::string_view name)>& visit,
                           boost::system::error_code& error);

} // namespace Utility
