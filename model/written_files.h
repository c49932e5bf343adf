#pragma once
// What this process last wrote into (or found in) a media file, so that a
// save that would write the same content again need not read the file back
// to compare. A file counts as unchanged only while the file system still
// gives it the size, modification time and inode it had then: a file
// replaced, cut short or removed behind the program's back is compared
// and rewritten as before.
#include <boost/filesystem/path.hpp>

#include <cstdint>

namespace Utility::written_files {

/// A key of the bytes a file is to hold (a hash of them, or of what they are made from).
std::uint64_t content_key(const void* data, std::size_t size) noexcept;

/// True when `file` holds the content of `key` as last remembered and is
/// still the same file on disk. One stat; any thread.
bool unchanged(const boost::filesystem::path& file, std::uint64_t key) noexcept;

/// Remembers that `file`, as it is on disk now, holds the content of `key`.
/// Nothing is remembered when the file cannot be examined. Any thread.
void remember(const boost::filesystem::path& file, std::uint64_t key) noexcept;

} // namespace Utility::written_files
