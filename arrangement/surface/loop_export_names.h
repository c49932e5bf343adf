#pragma once
// The files a loop export writes: one per distinct (take, name), named
// "Track - Loop - Take N.ext" from the track's and the record loop's names.
// Those names are the user's own text, so every file name is made safe for
// the file system and can never leave the chosen folder; two different takes
// that would share a name are told apart by " (2)", " (3)"... Any thread.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Score {
class Clip;
}

namespace event_surface {

/// The longest file name most Linux file systems take, in bytes.
inline constexpr std::size_t longest_file_name = 255;

/// `name` made into one safe file name: "/", NUL and other control
/// characters become "_", leading dots become "_" (no hidden file, never "."
/// or ".."), an empty name becomes "_", and the name is cut to
/// `longest_file_name` bytes, keeping `extension` (with its dot) whole and
/// never splitting a UTF-8 sequence.
std::string safe_file_name(const std::string& stem, const std::string& extension);

/// "Track - Loop - Take N.wav" (".mid" for a MIDI take), made safe.
std::string loop_export_file_name(const std::string& track_name, const std::string& loop_name, int take, bool midi);

/// One selected loop's take as the export sees it.
struct loop_export_source
{
    std::shared_ptr<Score::Clip> clip;
    std::string track_name;
    std::string loop_name;
};

struct loop_export_entry
{
    std::shared_ptr<Score::Clip> clip;
    std::string file_name;
};

/// The files to write, in a stable order (by take id, then name): a take
/// that several loops play under one name is written once; different takes
/// that share a name get " (2)", " (3)"... before the extension.
std::vector<loop_export_entry> plan_loop_export(const std::vector<loop_export_source>& sources);

/// `file_name` with " (n)" put before its extension, made safe again.
std::string numbered_file_name(const std::string& file_name, int n);

} // namespace event_surface
