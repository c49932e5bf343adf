#include "application/project_source.h"

#include "application/song_package.h"
#include "model/xml_values.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = boost::filesystem;

namespace Application {

namespace {

constexpr const char* corrupted = "The project file is corrupted";
constexpr int yes = 1000;

/// A file's modification time in nanoseconds (seconds alone would make an
/// autosave written just after a save look as old as it).
std::optional<long long> modified(const fs::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

/// The project files of a package renamed since its last save: every "* project.vyr" in it.
std::vector<fs::path> formerProjectFiles(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const auto name = entry.path().filename().string();
        static const std::string suffix = " project.vyr";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
            && fs::is_regular_file(entry.status()))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

/// Why a folder without a project file to read holds no song, in the user's words.
std::string withoutProject(const fs::path& folder, const std::vector<fs::path>& projects)
{
    const auto unable = "Unable to open " + folder.string() + ": ";
    if (projects.size() > 1)
    {
        std::string names;
        for (const auto& project : projects)
            names += (names.empty() ? "\"" : ", \"") + project.filename().string() + "\"";
        return unable + "it holds more than one project file (" + names + ") and which one is the song cannot be told";
    }
    boost::system::error_code error;
    if (!fs::is_directory(folder, error))
        return unable + "it is not a folder";
    // A folder that cannot be listed is no empty one.
    const fs::directory_iterator listing(folder, error);
    if (error)
        return "Unable to read " + folder.string() + ": " + error.message();
    if (listing == fs::directory_iterator())
        return unable + "the folder is empty";
    for (const char* media : { "audio", "midi" })
        if (fs::is_directory(folder / media, error) && !fs::is_empty(folder / media, error))
            return unable + "it holds media but no project file; the song was not saved completely";
    return unable + "it holds no project file";
}

/// Gives `copy` the modification time of `original`, so that an autosave is
/// compared with the project as it was found, not with the time of the copy.
void keepModifiedTime(const fs::path& original, const fs::path& copy)
{
    struct stat info {};
    if (::stat(original.c_str(), &info) != 0)
        return;
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
}

/// The file to read when the project file is missing. The project file of
/// a package renamed since its last save takes the package's name (a
/// rename, so that the folder never holds two project files, and a later
/// rename finds just one again); that of an earlier release is copied, and
/// stays. Either keeps its time. Read where it is when it cannot be moved.
fs::path recoveredProject(const fs::path& folder, const fs::path& project)
{
    std::optional<fs::path> source;
    std::vector<fs::path> projects;
    try
    {
        // A former project file was written by this program, after any
        // "project.xml" it was first read from.
        if (projects = formerProjectFiles(folder); projects.size() == 1)
            source = projects.front();
        else if (projects.empty() && fs::exists(song_package::legacy_project_file(folder)))
            source = song_package::legacy_project_file(folder);
    }
    catch (const fs::filesystem_error& error)
    {
        std::cerr << "Looking for the project of " << folder.string() << ": " << error.what() << '\n';
    }
    if (!source)
    {
        // A package whose only song is its autosave (the project was lost):
        // the autosave is offered as newer than the missing project.
        if (projects.size() <= 1 && song_package::entry_exists(song_package::autosave_file(folder)))
            return project;
        throw std::runtime_error(withoutProject(folder, projects));
    }
    try
    {
        if (*source == song_package::legacy_project_file(folder))
        {
            song_package::copy_over(*source, project);
            keepModifiedTime(*source, project);
        }
        else
            song_package::rename_into(*source, project);
        return project;
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << '\n';
        return *source;
    }
}

/// The file's root element. A file that cannot be read says why in the
/// system's words; one that is no song XML is "corrupted", with what was wrong.
std::unique_ptr<juce::XmlElement> parse(const fs::path& file)
{
    const auto bytes = song_package::read_bytes(file);
    std::string problem;
    if (auto root = Utility::parse_xml(bytes.data(), bytes.size(), &problem))
        return root;
    throw std::runtime_error(std::string(corrupted) + ": \"" + file.filename().string() + "\" " + problem);
}

/// The autosave's root element; null, with why in `why`, when it cannot be read or is no XML.
std::unique_ptr<juce::XmlElement> parseAutosave(const fs::path& file, std::string& why)
{
    try
    {
        const auto bytes = song_package::read_bytes(file);
        std::string problem;
        if (auto root = Utility::parse_xml(bytes.data(), bytes.size(), &problem))
            return root;
        why = "\"" + file.filename().string() + "\": " + problem;
    }
    catch (const std::exception& error)
    {
        why = error.what();
    }
    return nullptr;
}

/// Puts an autosave that is not opened out of the next autosave's way: into
/// the backups, or, when they cannot take it, under a name of its own. What
/// the user should know about it; empty when it went into the backups.
std::string retireAutosave(const fs::path& folder)
{
    const auto autosave = song_package::autosave_file(folder);
    std::string why;
    try
    {
        song_package::rotate_backups(folder);
        fs::remove(autosave);
        return {};
    }
    catch (const std::exception& error)
    {
        why = error.what();
        std::cerr << "The autosave of " << folder.string() << " did not go into the backups: " << why << '\n';
    }
    try
    {
        return "It could not go into the backups (" + why + ") and was kept in the song's folder as \""
               + song_package::set_autosave_aside(folder).filename().string() + "\".";
    }
    catch (const std::exception& error)
    {
        // A folder that cannot take a rename cannot take the next autosave either.
        std::cerr << error.what() << '\n';
        return "It could not go into the backups (" + why + ") and stays in the song's folder as \"autosave.xml\".";
    }
}

} // namespace

project_source documentXml(const ask_function& ask, const fs::path& folder)
{
    project_source source;
    song_package::remove_stale_temporaries(folder);
    // What a Save As cut short left beside the package, another song's or its own.
    const auto package = fs::path(folder).remove_trailing_separator();
    song_package::remove_stale_builds(package.parent_path(), package);
    const auto project = song_package::project_file(folder);
    source.file = song_package::entry_exists(project) ? project : recoveredProject(folder, project);

    const auto autosave = song_package::autosave_file(folder);
    const auto autosaveTime = modified(autosave);
    const auto projectTime = modified(source.file);
    if (autosaveTime && (!projectTime || *autosaveTime > *projectTime))
    {
        const int answer = ask ? ask("Restore Auto-Saved File",
                                     "The project you are opening has an autosave available more recent than your "
                                     "last saved project. Would you like to open it?",
                                     { "Yes", "No" })
                               : yes + 1;
        std::string unreadable;
        if (answer == yes)
        {
            if ((source.root = parseAutosave(autosave, unreadable)))
            {
                source.file = autosave;
                source.fromAutosave = true;
                return source;
            }
            if (!song_package::entry_exists(source.file))
                throw std::runtime_error("Unable to open " + folder.string()
                                         + ": it holds no project file, and its autosave cannot be read (" + unreadable
                                         + ")");
        }
        const auto where = retireAutosave(folder);
        if (!unreadable.empty())
            source.autosaveNotice = "The autosave could not be read (" + unreadable
                                    + "), so the song opens as it was last saved. "
                                    + (where.empty() ? "The autosave was kept as the backup \"autosave.xml.1\"." : where);
        else if (!where.empty())
            source.autosaveNotice = "The song opens as it was last saved, as you chose. " + where;
    }
    source.root = parse(source.file);
    return source;
}

} // namespace Application
