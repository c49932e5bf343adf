#pragma once
// Sorting the files of a loop import by their content: a file that begins
// with "MThd" is a standard MIDI file, any other readable file is taken as
// audio. Only regular files are opened, so a dropped FIFO or device can
// never block the main thread; what cannot be sniffed is named with a reason.
#include "arrangement/surface/file_failures.h"

#include <string>
#include <vector>

namespace event_surface {

struct sorted_import_paths
{
    std::vector<std::string> midi;
    std::vector<std::string> audio;
    /// Missing, unreadable, shorter than four bytes, or not a regular file.
    std::vector<file_failure> failed;
};

/// Reads the first four bytes of each path; every list keeps the given order.
/// Main thread (it never waits on anything but a regular file's first bytes).
sorted_import_paths sort_import_paths(const std::vector<std::string>& paths);

} // namespace event_surface
