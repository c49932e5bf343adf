#pragma once
// Finding the media files of a package that no clip of the song uses any
// more. Only the files the song itself writes are candidates: names made of
// a clip id (32 hexadecimal digits) and a media suffix, directly inside the
// package's "audio" and "midi" folders. Anything else there (a user's own
// bounce, a text file, a sub-folder) is never touched.
#include "model/object.h"

#include <boost/filesystem/path.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace Application {

using ClipIds = std::unordered_set<uuid, UuidHash>;

/// The clip id a media file is named by, when the name is exactly an id and
/// one of ".wav", ".mid", ".thumb", ".minmax.thumb" and ".rms.thumb".
std::optional<uuid> media_file_clip(std::string_view fileName);

/// The media files in the package's "audio" and "midi" folders named by a
/// clip that is not in `used`; a media folder that is a link to a folder
/// elsewhere is not looked into. Deletes nothing. Throws
/// boost::filesystem::filesystem_error when a folder cannot be listed.
std::vector<boost::filesystem::path> unused_media(const boost::filesystem::path& folder, const ClipIds& used);

} // namespace Application
