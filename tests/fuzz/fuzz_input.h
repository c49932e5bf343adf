#pragma once
// What the fuzz targets share: a private scratch folder for inputs that the
// readers take as files, and an engine without device for the song readers.
#include <boost/filesystem/operations.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace vyr::fuzz {

/// A folder of this process for scratch files, made on first use and removed at exit.
inline const boost::filesystem::path& scratch()
{
    // Never destroyed, so that the exit handler can still name it.
    static const boost::filesystem::path* folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* path = new boost::filesystem::path(boost::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp")
                                                 / ("vyr-fuzz-" + std::to_string(::getpid())));
        boost::filesystem::create_directories(*path);
        std::atexit([] {
            boost::system::error_code ignored;
            boost::filesystem::remove_all(scratch(), ignored);
        });
        return path;
    }();
    return *folder;
}

/// Writes the input as a file of the scratch folder and returns its path.
inline std::string as_file(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    const auto path = scratch() / name;
    std::ofstream out(path.string(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path.string();
}

} // namespace vyr::fuzz
