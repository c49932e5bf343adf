#include "application/staged_media.h"

#include "application/document.h"
#include "application/temp_folders.h"
#include "model/atomic_file.h"
#include "model/guid.h"

#include <boost/filesystem/operations.hpp>

#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace fs = boost::filesystem;

namespace Application {

namespace {

/// Whether the object named by the first 32 characters of the file's stem lies in `song`.
bool belongsTo(const fs::path& file, const Document& song)
{
    const auto stem = file.stem().string();
    if (stem.size() < 32)
        return false;
    const auto id = qv::guid::fromString(stem.substr(0, 32));
    std::lock_guard lock(Object::staticMutex_);
    const Object* object = Object::forId(id);
    return object != nullptr && song_of(object->parent()) == &song;
}

/// Renames the file into the folder; across file systems copies it (whole
/// or not at all, as every write into a package) and removes the staged one.
void moveInto(const fs::path& file, const fs::path& folder)
{
    const auto target = folder / file.filename();
    boost::system::error_code error;
    fs::rename(file, target, error);
    if (!error)
        return;
    if (error != boost::system::errc::cross_device_link)
        throw fs::filesystem_error("Unable to move staged media", file, target, error);
    Utility::copy_file_atomically(file, target);
    fs::remove(file);
}

/// The folder's modification time; none when it cannot be examined.
std::optional<timespec> modificationTime(const fs::path& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_mtim;
}

} // namespace

void import_staged_media(const Document& song) noexcept
{
    // A folder's modification time changes whenever an entry is added or
    // removed: while it is the time the folder had when it was last found
    // empty, nothing is staged and the folder is not listed.
    static std::mutex emptyMutex;
    static std::optional<std::pair<std::string, timespec>> emptySince; // the folder and its time
    fs::path folder;
    try
    {
        folder = temp_folders::staging_folder();
    }
    catch (const std::exception& error)
    {
        std::cerr << "Staged media not imported: " << error.what() << '\n';
        return;
    }
    const auto modified = modificationTime(folder);
    {
        std::lock_guard lock(emptyMutex);
        if (emptySince && modified && emptySince->first == folder.string()
            && emptySince->second.tv_sec == modified->tv_sec && emptySince->second.tv_nsec == modified->tv_nsec)
            return;
        emptySince.reset();
    }
    timespec listed {};
    ::clock_gettime(CLOCK_REALTIME, &listed);
    std::vector<fs::path> staged;
    try
    {
        for (const auto& entry : fs::directory_iterator(folder))
            if (fs::is_regular_file(entry.symlink_status()))
                staged.push_back(entry.path());
    }
    catch (const std::exception& error)
    {
        std::cerr << "Staged media not imported: " << error.what() << '\n';
        return;
    }
    if (staged.empty())
    {
        // The file system's clock is coarse: an entry added within the same
        // tick as the last change could leave the time as it was. Only a
        // folder last changed well before the listing is trusted.
        if (modified && listed.tv_sec - modified->tv_sec >= 2)
        {
            std::lock_guard lock(emptyMutex);
            emptySince.emplace(folder.string(), *modified);
        }
        return;
    }
    const std::pair<const char*, const char*> kinds[] { { "midi", ".mid" }, { "audio", ".wav" }, { "audio", ".thumb" } };
    for (const auto& [kind, extension] : kinds)
    {
        const auto media = song.folder() / kind;
        for (const auto& file : staged)
        {
            if (file.extension() != extension || !belongsTo(file, song))
                continue;
            try
            {
                fs::create_directories(media);
                moveInto(file, media);
            }
            catch (const std::exception& error)
            {
                // The file stays staged; the next save tries again.
                std::cerr << "Staged media not imported: " << error.what() << '\n';
            }
        }
    }
}

} // namespace Application
