// Writing the song into its package: save, save as, autosave and the
// rollback of the autosave into its backups.
#include "application/application.h"
#include "application/document.h"

#include "application/media_sweep.h"
#include "application/settings.h"
#include "application/song_fingerprint.h"
#include "application/song_package.h"
#include "application/staged_media.h"
#include "model/atomic_file.h"
#include "model/clip.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <iostream>
#include <mutex>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace Application {

namespace {

/// Whether a folder may become a song's package: missing, empty, or a song package already.
bool mayHoldSong(const fs::path& folder)
{
    if (!song_package::entry_exists(folder))
        return true;
    if (!fs::is_directory(folder))
        return false;
    return fs::is_empty(folder) || song_package::entry_exists(song_package::project_file(folder))
           || song_package::entry_exists(song_package::autosave_file(folder))
           || song_package::entry_exists(song_package::legacy_project_file(folder));
}

} // namespace

void Document::writeProject_()
{
    fs::create_directories(folder_);
    const auto element = write();
    song_package::write_xml(*element, song_package::project_file(folder_));
    writtenFingerprint_ = savedFingerprint_ = song_fingerprint(*element);
    // The song is safe on disk: an autosave that fails after this is news again.
    autosaveError_.clear();
}

void Document::recordRecent_()
{
    if (settings::user_if_open() == nullptr)
        return;
    for (Object* at = parent(); at != nullptr; at = at->parent())
        if (at->type() == ObjectType::application)
        {
            if (auto* application = dynamic_cast<Application*>(at))
                application->pimpl().add_mru_song(*this);
            return;
        }
}

void Document::save()
{
    VYR_ASSERT_MAIN_THREAD();
    ClipIds used;
    for (const auto& clip : write_referenced_clips())
        used.insert(clip->id());
    used.insert(namedWhenOpened_.begin(), namedWhenOpened_.end());
    const auto unused = fs::is_directory(folder_) ? unused_media(folder_, used) : std::vector<fs::path> {};
    writeProject_();
    import_staged_media(*this);

    // The project on disk now holds everything the autosave and the unused
    // media did.
    boost::system::error_code error;
    if (const auto autosave = song_package::autosave_file(folder_); fs::is_regular_file(fs::symlink_status(autosave, error)))
        fs::remove(autosave, error);
    else
        error.clear(); // a missing autosave is nothing to tidy
    for (const auto& file : unused)
    {
        if (error)
            break;
        fs::remove(file, error);
    }
    if (error)
        std::cerr << "Saved " << folder_.string() << " but could not tidy it up: " << error.message() << '\n';
    song_package::remove_stale_temporaries(folder_);
    recordRecent_();
}

void Document::saveAs(const std::string& name, const fs::path& folder)
{
    VYR_ASSERT_MAIN_THREAD();
    boost::system::error_code error;
    if (!is_new() && fs::equivalent(folder, folder_, error))
    {
        // Its own package: replacing it whole would take its backups and
        // whatever else the user keeps there; it is saved in place instead.
        const auto formerName = this->name();
        setName(name);
        try
        {
            save();
        }
        catch (...)
        {
            setName(formerName);
            throw;
        }
        return;
    }
    if (!mayHoldSong(folder))
        throw std::runtime_error("Unable to save the song in " + folder.string()
                                 + ": the folder holds other files and is not a song");
    {
        std::lock_guard lock(staticMutex_);
        registerNewIdsRec();
    }
    const auto formerName = this->name();
    const auto formerFolder = folder_;
    setName(name);
    // The package is built under a hidden name beside its destination and
    // takes the destination's name only once all of it is on disk: a Save
    // As cut short leaves no half-written song under that name.
    song_package::remove_stale_builds(folder.parent_path());
    const auto building = Utility::temporary_beside(folder);
    try
    {
        fs::create_directories(folder.parent_path());
        fs::create_directory(building);
        const song_package::build_hold hold(building);
        folder_ = building;
        const auto element = write();
        song_package::write_xml(*element, song_package::project_file_named(building, folder));
        Utility::sync_folder(building);
        song_package::move_into_place(building, folder);
        folder_ = folder;
        writtenFingerprint_ = savedFingerprint_ = song_fingerprint(*element);
        autosaveError_.clear();
    }
    catch (...)
    {
        boost::system::error_code error;
        fs::remove_all(building, error);
        folder_ = formerFolder;
        setName(formerName);
        throw;
    }
    recordRecent_();
}

bool Document::autosave() noexcept
{
    VYR_ASSERT_MAIN_THREAD();
    autosaveTimer_.autosaved();
    try
    {
        fs::create_directories(folder_);
        const auto element = write();
        song_package::write_xml(*element, song_package::autosave_file(folder_));
        writtenFingerprint_ = song_fingerprint(*element);
    }
    catch (const std::exception& error)
    {
        const bool wasWorking = autosaveError_.empty();
        autosaveError_ = error.what();
        std::cerr << "Autosave failed: " << autosaveError_ << '\n';
        if (wasWorking && on_autosave_failed)
            on_autosave_failed(autosaveError_);
        return false;
    }
    import_staged_media(*this);
    autosaveError_.clear();
    return true;
}

void Document::roll_back_autosave_(const fs::path& folder)
{
    song_package::rotate_backups(folder);
}

bool Document::roll_back_autosave() noexcept
{
    VYR_ASSERT_MAIN_THREAD();
    try
    {
        roll_back_autosave_(folder_);
        if (const auto autosave = song_package::autosave_file(folder_); song_package::entry_exists(autosave))
            fs::remove(autosave);
        return true;
    }
    catch (const std::exception& error)
    {
        std::cerr << "The autosave of " << folder_.string() << " stays: " << error.what() << '\n';
        return false;
    }
}

} // namespace Application
