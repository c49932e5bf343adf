#pragma once
// Writing a file so that it is either wholly the new content or still the
// old one: the content goes to a hidden temporary name in the same folder,
// is synced to disk and then renamed over the target. Any failure leaves the
// target as it was and is reported.
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace juce { class OutputStream; }

namespace Utility {

/// A fresh hidden name beside the target, ".<name>.<16 hexadecimal digits>.tmp",
/// the form of every temporary the writer makes.
boost::filesystem::path temporary_beside(const boost::filesystem::path& target);

/// Writes the target through `body`. Throws std::runtime_error naming the
/// file when it cannot be written (the body may throw too); the temporary
/// file is removed then.
void write_file_atomically(const boost::filesystem::path& target, const std::function<void(juce::OutputStream&)>& body);

/// Writes the bytes as the whole target file, the same way.
void write_file_atomically(const boost::filesystem::path& target, const std::vector<std::uint8_t>& bytes);

/// Forces a folder's entries (a rename into it) to disk; false when it cannot.
bool sync_folder(const boost::filesystem::path& folder) noexcept;

/// Why `file` cannot be read as a file: "it is not a file but a named pipe"
/// (a folder, a socket, a device), or the system's reason when it cannot be
/// examined; empty for a regular file (or a link to one). Never opens it.
std::string not_a_file(const boost::filesystem::path& file);

/// Opens a regular file for reading, refusing anything else before opening
/// it, so that a named pipe cannot block the caller. The descriptor, or -1
/// with why in `problem`.
int open_file_for_reading(const boost::filesystem::path& file, std::string& problem);

/// The whole content of a regular file. Throws std::runtime_error "Unable to
/// read <file>: <the system's reason>" when it cannot be read.
std::vector<std::uint8_t> read_whole_file(const boost::filesystem::path& file);

/// Copies a file over another the same way: the target is either its old
/// content or a whole copy. Throws std::runtime_error when it fails.
void copy_file_atomically(const boost::filesystem::path& from, const boost::filesystem::path& to);
/// What write_file_if_changed did: whether it wrote, and the written_files
/// content key of what the target holds now.
struct ContentWritten
{
    bool wrote;
    std::uint64_t key;
};
/// Writes the target through `body` the same way unless it already holds
/// exactly that content (media files, rewritten at every save, rarely change).
ContentWritten write_file_if_changed(const boost::filesystem::path& target,
                                     const std::function<void(juce::OutputStream&)>& body);

} // namespace Utility
