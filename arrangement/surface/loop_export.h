#pragma once
// Exporting loops: which takes the chosen loops stand for, and writing them
// into a folder with the user's answers and the reveal. Main thread.
#include "arrangement/surface/loop_export_names.h"
#include "arrangement/surface/loop_export_writer.h"

#include <memory>
#include <string>
#include <vector>

namespace kiv {
class stage;
}
namespace Score {
class Region;
}

namespace event_surface {

/// The current take of each loop's record loop, with the record loop's
/// track and name; automation regions and loops without a take are skipped.
std::vector<loop_export_source> loop_export_sources(const std::vector<std::shared_ptr<Score::Region>>& regions);

/// Writes the takes into `folder`, asking before replacing existing files,
/// names the failures in one alert and reveals the last file written.
loop_export_outcome export_loops_to_folder(kiv::stage& stage, const std::string& folder,
                                           const std::vector<loop_export_source>& sources);

/// Where the export folder chooser starts: the folder holding the song's
/// package, or `home` for a song never saved (its package is a temporary one)
/// and for one whose folder is gone.
std::string loop_export_start_folder(bool song_is_new, const std::string& package, const std::string& home);

} // namespace event_surface
