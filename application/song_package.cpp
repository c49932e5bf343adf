#include "application/song_package.h"

#include "model/atomic_file.h"
#include "model/folder_files.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Application::song_package {

fs::path project_file(const fs::path& folder)
{
    return project_file_named(folder, folder);
}

fs::path project_file_named(const fs::path& folder, const fs::path& package)
{
    return folder / (package.stem().string() + " project.vyr");
}

fs::path legacy_project_file(const fs::path& folder)
{
    return folder / "project.xml";
}

fs::path autosave_file(const fs::path& folder)
{
    return folder / "autosave.xml";
}

fs::path backup_file(const fs::path& folder, int n)
{
    return folder / ("autosave.xml." + std::to_string(n));
}

bool entry_exists(const fs::path& path)
{
    boost::system::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

void write_xml(const juce::XmlElement& element, const fs::path& file)
{
    Utility::write_file_atomically(file, [&](juce::OutputStream& stream) {
        juce::XmlElement::TextFormat format;
        format.dtd = {};
        element.writeTo(stream, format);
    });
}

std::vector<std::uint8_t> read_bytes(const fs::path& file)
{
    return Utility::read_whole_file(file);
}

void copy_over(const fs::path& from, const fs::path& to)
{
    Utility::copy_file_atomically(from, to);
}

void rename_into(const fs::path& from, const fs::path& to)
{
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS) && !entry_exists(to))
        result = ::rename(from.c_str(), to.c_str()); // a file system without the check
    if (result != 0)
        throw std::runtime_error("Unable to rename " + from.string() + " to \"" + to.filename().string()
                                 + "\": " + std::strerror(errno));
    Utility::sync_folder(to.parent_path());
}

namespace {

/// A backup's bytes; none, with why logged, when it cannot be read as a file.
std::optional<std::vector<std::uint8_t>> readableBackup(const fs::path& backup)
{
    try
    {
        return read_bytes(backup);
    }
    catch (const std::exception& error)
    {
        std::cerr << "Backup left as it is: " << error.what() << '\n';
        return std::nullopt;
    }
}

/// Whether a backup's place holds something other than a file (or a link to
/// one), which the rotation neither replaces nor removes.
bool blockedPlace(const fs::path& backup)
{
    boost::system::error_code error;
    const auto status = fs::symlink_status(backup, error);
    return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status);
}

} // namespace

void rotate_backups(const fs::path& folder)
{
    // A backup that cannot be read, or a place taken by a folder, keeps its
    // place and content; the other backups rotate around it. Each backup is
    // read before anything is written over it, so one found unreadable is
    // never written over.
    std::array<bool, backupCount + 1> blocked {};
    for (int n = 1; n <= backupCount; ++n)
        blocked[std::size_t(n)] = blockedPlace(backup_file(folder, n));
    const auto lowestFree = [&]() -> int {
        for (int n = 1; n <= backupCount; ++n)
            if (!blocked[std::size_t(n)])
                return n;
        throw std::runtime_error("Unable to rotate the backups in " + folder.string() + ": no place is free for one");
    };
    const auto autosave = autosave_file(folder);
    // Opening a song autosaves it unchanged; rotating such a copy in would push a
    // real backup out at every open and close, ten of which flush them all.
    if (const auto newest = backup_file(folder, lowestFree()); entry_exists(autosave) && entry_exists(newest))
        if (const auto backup = readableBackup(newest); backup && read_bytes(autosave) == *backup)
            return;
    int top = backupCount;
    while (blocked[std::size_t(top)])
        --top;
    if (const auto oldest = backup_file(folder, top); entry_exists(oldest))
        fs::remove(oldest);
    for (int target = top; target >= 2; --target)
    {
        if (blocked[std::size_t(target)])
            continue;
        // The nearest backup below the target; a missing one leaves the target as it is.
        for (int source = target - 1; source >= 1; --source)
        {
            if (blocked[std::size_t(source)])
                continue;
            const auto from = backup_file(folder, source);
            if (!entry_exists(from))
                break;
            if (const auto bytes = readableBackup(from))
            {
                Utility::write_file_atomically(backup_file(folder, target), *bytes);
                break;
            }
            blocked[std::size_t(source)] = true;
        }
    }
    if (entry_exists(autosave))
        copy_over(autosave, backup_file(folder, lowestFree()));
}

fs::path set_autosave_aside(const fs::path& folder)
{
    static thread_local std::mt19937_64 generator(std::random_device {}());
    const auto autosave = autosave_file(folder);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char name[48];
        std::snprintf(name, sizeof name, "autosave.xml.%016llx.kept", static_cast<unsigned long long>(generator()));
        const auto kept = folder / name;
        if (entry_exists(kept))
            continue;
        if (::rename(autosave.c_str(), kept.c_str()) != 0)
            throw std::runtime_error("Unable to keep " + autosave.string() + ": " + std::strerror(errno));
        Utility::sync_folder(folder);
        return kept;
    }
    throw std::runtime_error("Unable to keep " + autosave.string() + ": no free name beside it");
}

bool is_write_temporary(std::string_view fileName)
{
    constexpr std::string_view suffix = ".tmp";
    constexpr std::size_t hexDigits = 16;
    const auto size = fileName.size();
    if (size < 1 + 1 + 1 + hexDigits + suffix.size() || fileName[0] != '.'
        || fileName.compare(size - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const auto digits = size - suffix.size() - hexDigits;
    if (fileName[digits - 1] != '.')
        return false;
    for (std::size_t i = digits; i < digits + hexDigits; ++i)
        if (std::isxdigit(static_cast<unsigned char>(fileName[i])) == 0)
            return false;
    return true;
}

void remove_stale_temporaries(const fs::path& folder) noexcept
{
    for (const auto& place : { folder, folder / "audio", folder / "midi" })
    {
        boost::system::error_code error;
        if (!fs::is_directory(fs::symlink_status(place, error)))
            continue;
        std::vector<fs::path> stale; // removed once listed, not while the listing runs
        Utility::for_each_regular_file(
            place,
            [&](std::string_view name) {
                if (is_write_temporary(name))
                    stale.push_back(place / std::string(name));
            },
            error);
        for (const auto& file : stale)
        {
            boost::system::error_code removeError;
            fs::remove(file, removeError);
            if (removeError)
                std::cerr << "Unable to remove " << file.string() << ": " << removeError.message() << '\n';
        }
    }
}

bool is_package_build(std::string_view folderName)
{
    constexpr std::string_view package = ".vyr";
    constexpr std::size_t tail = 1 + 16 + 4; // ".<16 hex>.tmp"
    return is_write_temporary(folderName) && folderName.size() > 1 + package.size() + tail
           && folderName.substr(folderName.size() - tail - package.size(), package.size()) == package;
}

build_hold::build_hold(const fs::path& building) noexcept
    : fd_(::open(building.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        std::cerr << "Unable to hold " << building.string() << ": " << std::strerror(errno) << '\n';
}

build_hold::~build_hold()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void remove_stale_builds(const fs::path& place, const fs::path& spare) noexcept
{
    boost::system::error_code error;
    const auto folder = place.empty() ? fs::path(".") : place;
    std::vector<fs::path> stale; // removed once listed, not while the listing runs
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
    {
        const auto name = entry->path().filename().string();
        boost::system::error_code entryError;
        if (is_package_build(name) && name != spare.filename().string()
            && fs::is_directory(entry->symlink_status(entryError)))
            stale.push_back(entry->path());
    }
    for (const auto& build : stale)
    {
        const int fd = ::open(build.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A build that a running Save As holds is not stale.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            boost::system::error_code removeError;
            fs::remove_all(build, removeError);
            if (removeError)
                std::cerr << "Unable to remove " << build.string() << ": " << removeError.message() << '\n';
        }
        ::close(fd);
    }
}

void move_into_place(const fs::path& built, const fs::path& destination)
{
    const auto unable = [&destination](int error) {
        return std::runtime_error("Unable to save the song as " + destination.string() + ": " + std::strerror(error));
    };
    if (::rename(built.c_str(), destination.c_str()) == 0)
    {
        Utility::sync_folder(destination.parent_path());
        return;
    }
    if (errno != ENOTEMPTY && errno != EEXIST)
        throw unable(errno);
    // An existing package is replaced whole, never seen half old and half new.
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) != 0)
    {
        if (errno != EINVAL && errno != ENOSYS)
            throw unable(errno);
        // A file system without the exchange: the old package steps aside first.
        const auto aside = Utility::temporary_beside(destination);
        if (::rename(destination.c_str(), aside.c_str()) != 0)
            throw unable(errno);
        if (::rename(built.c_str(), destination.c_str()) != 0)
        {
            const int error = errno;
            ::rename(aside.c_str(), destination.c_str());
            throw unable(error);
        }
        ::rename(aside.c_str(), built.c_str());
    }
    Utility::sync_folder(destination.parent_path());
    boost::system::error_code error;
    fs::remove_all(built, error);
    if (error)
        std::cerr << "Unable to remove the replaced package " << built.string() << ": " << error.message() << '\n';
}

} // namespace Application::song_package
