#pragma once
// UTF-8 helpers shared by text layout and editing. Malformed bytes decode as
// U+FFFD, one character per bad byte, so that layout, caret indices and byte
// offsets always agree and no label fails to draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kiv::utf8_text {

inline constexpr char32_t replacement = 0xFFFD;

/// Decodes the character at `pos` and advances `pos` past it.
char32_t next(std::string_view text, std::size_t& pos) noexcept;

/// Number of characters.
std::size_t length(std::string_view text) noexcept;

/// Byte offset of character `index` (the byte length when index >= length).
std::size_t byte_offset(std::string_view text, std::size_t index) noexcept;

/// The largest character boundary at or below `byte`.
std::size_t boundary_at_or_before(std::string_view text, std::size_t byte) noexcept;

/// The smallest character boundary at or above `byte`.
std::size_t boundary_at_or_after(std::string_view text, std::size_t byte) noexcept;

} // namespace kiv::utf8_text
