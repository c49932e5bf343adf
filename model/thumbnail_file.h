#pragma once
// The ".minmax.thumb" and ".rms.thumb" files beside a clip's ".wav": little
// endian, the sample count (int32), the level count (int32), then per level
// its entry count (int64) and the entries (two bytes d, u for min/max, one
// byte for RMS). No header beyond these fields.
#include "model/shared_thumbnail.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace Audio {

/// The bytes of a thumbnail file.
std::vector<std::uint8_t> thumbnail_bytes(const MinMaxThumbnail& thumbnail);
std::vector<std::uint8_t> thumbnail_bytes(const RmsThumbnail& thumbnail);

/// Fills the thumbnail's existing levels (at most as many as it has) from
/// the bytes of a thumbnail file. False, with the thumbnail unchanged, when
/// the bytes are shorter than their counts say or a count is negative.
bool read_thumbnail(MinMaxThumbnail& thumbnail, const std::vector<std::uint8_t>& bytes);
bool read_thumbnail(RmsThumbnail& thumbnail, const std::vector<std::uint8_t>& bytes);

/// The whole file, or nothing when it is missing, not a regular file or
/// larger than any thumbnail can be.
std::optional<std::vector<std::uint8_t>> read_thumbnail_file(const boost::filesystem::path& file);

} // namespace Audio
