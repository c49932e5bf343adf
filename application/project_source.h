#pragma once
// Choosing which file of a package a song is read from: the project file,
// else the project file of an earlier release (or one left under the
// package's former name), and instead an autosave newer than the project
// when the user wants it back.
#include <boost/filesystem/path.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace juce { class XmlElement; }

namespace Application {

/// Asks the user: a title, a message and the buttons; returns the button
/// pressed, 1000 for the first. The application answers through its
/// stage's modal alert; tests answer themselves.
using ask_function = std::function<int(const std::string& title, const std::string& message,
                                       const std::vector<std::string>& buttons)>;

/// The parsed root element of a package and where it came from.
struct project_source
{
    std::unique_ptr<juce::XmlElement> root;
    boost::filesystem::path file;
    /// True when the user chose the autosave: once the song is built from it,
    /// it replaces the project file.
    bool fromAutosave = false;
    /// What the user is told once the song is open: that the autosave they
    /// chose could not be read, or could not go into the backups, and where
    /// it is kept. Empty when there is nothing to tell.
    std::string autosaveNotice;
};

/// The title of the alert that shows a project_source's autosaveNotice.
inline constexpr const char* autosaveNoticeTitle = "The Autosave Was Not Opened";

/// Finds, chooses and parses the package's project. A missing project file
/// is first copied from "project.xml" (or from the one "* project.vyr"
/// in the folder); an autosave strictly newer than the project file (or
/// standing in for a missing one) is offered through `ask`, and when
/// declined it is rolled into the backups. A chosen autosave that cannot be
/// read or parsed gives way to the project, as a declined one does; so that
/// the next autosave cannot overwrite it, an autosave that cannot go into
/// the backups is set aside under a name of its own. The notice says so.
/// An empty `ask` answers as a closed alert: no. Throws std::runtime_error
/// "The project file is corrupted" when no project can be found or parsed,
/// and, when the project file is missing, why the autosave could not be
/// read. Main thread.
project_source documentXml(const ask_function& ask, const boost::filesystem::path& folder);

} // namespace Application
