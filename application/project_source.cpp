#include "application/project_source.h"

#include "application/song_package.h"
#include "model/xml_values.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <iostream>
#include <optional>
#include <stdexcept>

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

/// The project file of a package renamed since its last save: the only "* project.vyr" in it.
std::optional<fs::path> formerProjectFile(const fs::path& folder)
{
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const auto name = entry.path().filename().string();
        static const std::string suffix = " project.vyr";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
            && fs::is_regular_file(entry.status()))
        {
            if (found)
                return std::nullopt; // which one is meant cannot be told
            found = entry.path();
        }
    }
    return found;
}

/// The file to read when the project file is missing: copied to the project
/// file's name when it can be, else read where it is.
fs::path recoveredProject(const fs::path& folder, const fs::path& project)
{
    std::optional<fs::path> source;
    try
    {
        if (fs::exists(song_package::legacy_project_file(folder)))
            source = song_package::legacy_project_file(folder);
        else
            source = formerProjectFile(folder);
    }
    catch (const fs::filesystem_error& error)
    {
        std::cerr << "Looking for the project of " << folder.string() << ": " << error.what() << '\n';
    }
    if (!source)
    {
        // A package whose only song is its autosave (the project was lost):
        // the autosave is offered as newer than the missing project.
        if (song_package::entry_exists(song_package::autosave_file(folder)))
            return project;
        throw std::runtime_error(corrupted);
    }
    try
    {
        song_package::copy_over(*source, project);
        return project;
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << '\n';
        return *source;
    }
}

std::unique_ptr<juce::XmlElement> parse(const fs::path& file)
{
    try
    {
        const auto bytes = song_package::read_bytes(file);
        if (auto root = Utility::parse_xml(bytes.data(), bytes.size()))
            return root;
    }
    catch (const std::exception& error)
    {
        std::cerr << error.what() << '\n';
    }
    throw std::runtime_error(corrupted);
}

} // namespace

project_source documentXml(const ask_function& ask, const fs::path& folder)
{
    project_source source;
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
        if (answer == yes)
        {
            source.file = autosave;
            source.fromAutosave = true;
        }
        else
        {
            song_package::rotate_backups(folder);
            fs::remove(autosave);
        }
    }
    source.root = parse(source.file);
    return source;
}

} // namespace Application
