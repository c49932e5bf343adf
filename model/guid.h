#pragma once
// The one text form of ids, used in the song's XML and in media file names:
// 32 lower-case hexadecimal digits, byte 0 first, no dashes.
#include <boost/uuid/uuid.hpp>
#include <string>

namespace qv::guid {

using uuid = boost::uuids::uuid;

/// Each byte as two lower-case hexadecimal digits.
std::string toString(const uuid& id);

/// Reads exactly 32 hexadecimal digits (either case); any other text is the nil id.
uuid fromString(const std::string& text);

/// A random version-4 id from this thread's own generator, for ids that are not object ids.
uuid genRandomId();

/// A version-4 id made from two 64-bit values (bytes 0-7 and 8-15, least significant byte first).
uuid makeVersion4(unsigned long long low, unsigned long long high);

} // namespace qv::guid
