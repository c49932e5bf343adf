#pragma once
// Writing a file so that it is either wholly the new content or still the
// old one: the content goes to a hidden temporary name in the same folder,
// is synced to disk and then renamed over the target. Any failure leaves the
// target as it was and is reported.
#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace juce { class OutputStream; }

namespace Utility {

/// Writes the target through `body`. Throws std::runtime_error naming the
/// file when it cannot be written (the body may throw too); the temporary
/// file is removed then.
void write_file_atomically(const boost::filesystem::path& target, const std::function<void(juce::OutputStream&)>& body);

/// Writes the bytes as the whole target file, the same way.
void write_file_atomically(const boost::filesystem::path& target, const std::vector<std::uint8_t>& bytes);

/// Writes the target through `body` the same way unless it already holds
/// exactly that content (media files, rewritten at every save, rarely change).
/// Returns whether it wrote.
bool write_file_if_changed(const boost::filesystem::path& target, const std::function<void(juce::OutputStream&)>& body);

} // namespace Utility
