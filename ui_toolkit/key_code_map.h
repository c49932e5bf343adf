#pragma once
// The names by which shortcut expressions write keys ("a", "<cmd>", "<left>"),
// in one table that maps both ways. Filled once before main() and never
// changed afterwards, so it may be read from any thread.
#include "ui_toolkit/key_code.h"

#include <boost/bimap.hpp>
#include <boost/bimap/set_of.hpp>

#include <string>

namespace kiv {

/// Key codes to names and back, unique on both sides. `left` is ordered by
/// key code, `right` by name (byte order). `find` answers end() for an
/// unknown key; `at` throws std::out_of_range("bimap<>: invalid key").
using key_code_map_t = boost::bimaps::bimap<boost::bimaps::set_of<key_code>, boost::bimaps::set_of<std::string>>;

/// The process-wide key-name table. Letters and digits are stored bare,
/// every other name with its angle brackets; all names are lower case.
const key_code_map_t& key_code_map();

} // namespace kiv
