#include "base/resources.h"

#include <boost/filesystem/operations.hpp>

#include <cstdlib>

namespace qv {

namespace {

boost::filesystem::path executableFolder()
{
    boost::system::error_code error;
    const auto executable = boost::filesystem::read_symlink("/proc/self/exe", error);
    return error ? boost::filesystem::current_path() : executable.parent_path();
}

} // namespace

boost::filesystem::path resource_folder()
{
    if (const char* overridden = std::getenv("VYR_RESOURCES"); overridden != nullptr && *overridden != '\0')
        return overridden;
    static const auto folder = executableFolder() / "resources";
    return folder;
}

std::string resource_path(const std::string& name, const std::string& type)
{
    const auto file = resource_folder() / (type.empty() ? name : name + "." + type);
    boost::system::error_code error;
    return boost::filesystem::is_regular_file(file, error) ? file.string() : std::string();
}

boost::filesystem::path resource_path(const boost::filesystem::path& file)
{
    auto extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    return resource_path(file.stem().string(), extension);
}

} // namespace qv
