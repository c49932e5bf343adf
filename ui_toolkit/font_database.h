#pragma once
// The font database file: a little-endian binary stream without header of
// u64 font count, the fonts field by field, and two trailing i32. Strings and
// vectors are a u64 count followed by their elements. The reader checks every
// count against what is left of the file, so that a damaged file is rejected
// with a clear message instead of exhausting memory.
#include "ui_toolkit/font.h"

#include <boost/filesystem/path.hpp>

#include <string>

namespace kiv::font {

/// Reads the whole file; throws kiv::resource_error when it is missing, short,
/// malformed (counts beyond the file, unsorted code points, glyphs and code points
/// of different counts, kerning that names no glyph).
font_pack_t read_font_pack(const boost::filesystem::path& file);
font_pack_t parse_font_pack(const std::string& bytes, const std::string& source_name);

/// The file's bytes for a pack; the generator writes what the reader reads.
std::string serialize_font_pack(const font_pack_t& pack);

} // namespace kiv::font
