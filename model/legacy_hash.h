#pragma once
// The 64-bit string hash that older songs used to derive the ids of hardware
// terminals (CityHash64, version 1.0, as the LLVM C++ library applies it to
// std::string on 64-bit targets). Coded here so that it is the same on every
// standard library.
#include <cstdint>
#include <string_view>

namespace Utility {

std::uint64_t legacyStringHash(std::string_view text) noexcept;

} // namespace Utility
