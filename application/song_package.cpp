#include "application/song_package.h"

#include "model/atomic_file.h"
#include "model/folder_files.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>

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

void rotate_backups(const fs::path& folder)
{
    // Opening a song autosaves it unchanged; rotating such a copy in would push a
    // real backup out at every open and close, ten of which flush them all.
    const auto autosave = autosave_file(folder);
    const auto newest = backup_file(folder, 1);
    if (entry_exists(autosave) && entry_exists(newest) && read_bytes(autosave) == read_bytes(newest))
        return;
    const auto oldest = backup_file(folder, backupCount);
    if (entry_exists(oldest))
        fs::remove(oldest);
    for (int n = backupCount; n >= 2; --n)
        if (const auto newer = backup_file(folder, n - 1); entry_exists(newer))
            copy_over(newer, backup_file(folder, n));
    if (entry_exists(autosave))
        copy_over(autosave, newest);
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

void remove_stale_builds(const fs::path& destination) noexcept
{
    const auto prefix = "." + destination.filename().string() + ".";
    boost::system::error_code error;
    const auto place = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    for (fs::directory_iterator entry(place, error), end; !error && entry != end; entry.increment(error))
    {
        const auto name = entry->path().filename().string();
        boost::system::error_code entryError;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() != prefix.size() + 16 + 4
            || !is_write_temporary(name) || !fs::is_directory(entry->symlink_status(entryError)))
            continue;
        fs::remove_all(entry->path(), entryError);
        if (entryError)
            std::cerr << "Unable to remove " << entry->path().string() << ": " << entryError.message() << '\n';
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
