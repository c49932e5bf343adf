#pragma once
// The code points of the icon font ("Material Icons Regular") that the track
// panel shows.
#include <cstdint>
#include <string>

namespace event_surface::glyph {

inline constexpr std::uint32_t add = 0xE148;
inline constexpr std::uint32_t remove = 0xE5CD;
inline constexpr std::uint32_t power = 0xE8AC;
inline constexpr std::uint32_t menu = 0xE5D2;
inline constexpr std::uint32_t arrow_up = 0xE316;
inline constexpr std::uint32_t arrow_left = 0xE314;
inline constexpr std::uint32_t arrow_down = 0xE313;
inline constexpr std::uint32_t speaker = 0xE050;

/// The glyph as UTF-8 text.
std::string text(std::uint32_t code_point);

} // namespace event_surface::glyph
