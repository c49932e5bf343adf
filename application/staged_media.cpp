#include "application/staged_media.h"

#include "application/document.h"
#include "application/temp_folders.h"
#include "model/guid.h"

#include <boost/filesystem/operations.hpp>

#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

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

/// Renames the file into the folder; across file systems copies it and removes the staged one.
void moveInto(const fs::path& file, const fs::path& folder)
{
    const auto target = folder / file.filename();
    boost::system::error_code error;
    fs::rename(file, target, error);
    if (!error)
        return;
    if (error != boost::system::errc::cross_device_link)
        throw fs::filesystem_error("Unable to move staged media", file, target, error);
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
    fs::remove(file);
}

} // namespace

void import_staged_media(const Document& song) noexcept
{
    std::vector<fs::path> staged;
    try
    {
        for (const auto& entry : fs::directory_iterator(temp_folders::staging_folder()))
            if (fs::is_regular_file(entry.symlink_status()))
                staged.push_back(entry.path());
    }
    catch (const std::exception& error)
    {
        std::cerr << "Staged media not imported: " << error.what() << '\n';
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
