#pragma once
// The files of a song package: the project file named after the folder, the
// autosave with its numbered backups, and the project file of earlier
// releases. Writing goes through a temporary file, so a file on disk is
// always either the old content or the new one.
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace juce { class XmlElement; }

namespace Application::song_package {

/// How many numbered backups of the autosave a package keeps.
inline constexpr int backupCount = 10;

/// "<folder stem> project.vyr" in the folder.
boost::filesystem::path project_file(const boost::filesystem::path& folder);
/// The project file of the package `package`, in `folder` (where it is built).
boost::filesystem::path project_file_named(const boost::filesystem::path& folder, const boost::filesystem::path& package);
/// "project.xml", the project file of earlier releases; only ever read.
boost::filesystem::path legacy_project_file(const boost::filesystem::path& folder);
/// "autosave.xml".
boost::filesystem::path autosave_file(const boost::filesystem::path& folder);
/// "autosave.xml.<n>", 1 the most recent.
boost::filesystem::path backup_file(const boost::filesystem::path& folder, int n);

/// True when anything (a file, a folder, a link) has this name.
bool entry_exists(const boost::filesystem::path& path);

/// Writes the element as UTF-8 XML with its declaration. Throws
/// std::runtime_error naming the file when it cannot be written; the file
/// keeps its old content then.
void write_xml(const juce::XmlElement& element, const boost::filesystem::path& file);

/// The whole content of a file. Throws std::runtime_error when it cannot be read.
std::vector<std::uint8_t> read_bytes(const boost::filesystem::path& file);

/// Copies a file over another (replacing it) so that the target is never
/// left half-written. Throws std::runtime_error when it fails.
void copy_over(const boost::filesystem::path& from, const boost::filesystem::path& to);

/// Gives a file a new name in its folder, never over an existing file, and
/// forces the change to disk. Throws std::runtime_error when it cannot.
void rename_into(const boost::filesystem::path& from, const boost::filesystem::path& to);

/// Rotates the backups with the current autosave: drops backup 10, copies
/// each backup n - 1 over n (a missing one is skipped) and the autosave over
/// backup 1; an autosave equal to backup 1 byte for byte changes nothing, so
/// opening and closing an unchanged song keeps every backup. A backup that
/// cannot be read, and a place taken by a folder, are skipped and left as
/// they are. The autosave itself stays. Throws at the first write that
/// fails, and when the autosave cannot be read, leaving the later backups
/// as they are.
void rotate_backups(const boost::filesystem::path& folder);

/// Renames the autosave to a name of its own in the package,
/// "autosave.xml.<16 hexadecimal digits>.kept", for an autosave that must
/// neither be read nor be overwritten by the next one. Returns the new
/// name; throws std::runtime_error when it cannot be renamed.
boost::filesystem::path set_autosave_aside(const boost::filesystem::path& folder);

/// True for the name of a temporary file of the atomic writer,
/// ".<name>.<16 hexadecimal digits>.tmp", and nothing else.
bool is_write_temporary(std::string_view fileName);

/// Removes what interrupted writes left in the package: files named as the
/// writer's temporaries directly in the folder and in its "audio" and
/// "midi" folders. Nothing else is touched; failures are only logged.
void remove_stale_temporaries(const boost::filesystem::path& folder) noexcept;

/// True for the name of a package being built by Save As (or of one set
/// aside while it was replaced), ".<name>.vyr.<16 hexadecimal digits>.tmp".
bool is_package_build(std::string_view folderName);

/// Holds a package folder while Save As builds it, so that no sweep of
/// stale builds (of this program or another one) removes it meanwhile; the
/// hold ends with the object or with the program.
class build_hold
{
public:
    explicit build_hold(const boost::filesystem::path& building) noexcept;
    ~build_hold();
    build_hold(const build_hold&) = delete;
    build_hold& operator=(const build_hold&) = delete;

private:
    int fd_;
};

/// Removes the package folders that interrupted Save As runs left in
/// `place`: folders named as is_package_build says that no build_hold
/// holds, except `spare` (a folder being opened). Links and files of that
/// name are left alone. Failures are only logged.
void remove_stale_builds(const boost::filesystem::path& place, const boost::filesystem::path& spare = {}) noexcept;

/// Puts the package built in `built` (a folder beside `destination`) under
/// the destination's name in one step: over a missing or empty folder by a
/// rename, over an existing package by exchanging the two, after which the
/// replaced package is removed. Throws std::runtime_error naming the
/// destination when it cannot; the destination is then as it was.
void move_into_place(const boost::filesystem::path& built, const boost::filesystem::path& destination);

} // namespace Application::song_package
