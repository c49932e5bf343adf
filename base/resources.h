#pragma once
// Finding the application's bundled resources: the "resources" folder beside
// the executable, or the folder named by VYR_RESOURCES.
#include <boost/filesystem/path.hpp>
#include <string>

namespace qv {

/// The folder searched for resources.
boost::filesystem::path resource_folder();

/// The full path of resource `name` of type `type` ("name.type"), or "" when there is none.
std::string resource_path(const std::string& name, const std::string& type);

/// The same for a file name: the stem is the name and the last extension the type.
boost::filesystem::path resource_path(const boost::filesystem::path& file);

} // namespace qv
