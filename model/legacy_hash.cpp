#include "model/legacy_hash.h"

#include <cstring>
#include <utility>

namespace Utility {

namespace {

constexpr std::uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr std::uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr std::uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr std::uint64_t k3 = 0xc949d7c7509e6557ULL;

std::uint64_t load64(const char* p) noexcept
{
    std::uint64_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint32_t load32(const char* p) noexcept
{
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

std::uint64_t rotate(std::uint64_t value, int shift) noexcept
{
    return shift == 0 ? value : (value >> shift) | (value << (64 - shift));
}

std::uint64_t rotateByAtLeast1(std::uint64_t value, int shift) noexcept
{
    return (value >> shift) | (value << (64 - shift));
}

std::uint64_t shiftMix(std::uint64_t value) noexcept
{
    return value ^ (value >> 47);
}

std::uint64_t hashLen16(std::uint64_t u, std::uint64_t v) noexcept
{
    constexpr std::uint64_t mul = 0x9ddfea08eb382d69ULL;
    std::uint64_t a = (u ^ v) * mul;
    a ^= (a >> 47);
    std::uint64_t b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

std::uint64_t hashLen0to16(const char* s, std::size_t len) noexcept
{
    if (len > 8)
    {
        const std::uint64_t a = load64(s);
        const std::uint64_t b = load64(s + len - 8);
        return hashLen16(a, rotateByAtLeast1(b + len, static_cast<int>(len))) ^ b;
    }
    if (len >= 4)
    {
        // The shift is done in 32 bits, as the reference computes it.
        const std::uint32_t a = load32(s);
        return hashLen16(len + static_cast<std::uint32_t>(a << 3), load32(s + len - 4));
    }
    if (len > 0)
    {
        const auto a = static_cast<unsigned char>(s[0]);
        const auto b = static_cast<unsigned char>(s[len >> 1]);
        const auto c = static_cast<unsigned char>(s[len - 1]);
        const std::uint32_t y = static_cast<std::uint32_t>(a) + (static_cast<std::uint32_t>(b) << 8);
        const std::uint32_t z = static_cast<std::uint32_t>(len) + (static_cast<std::uint32_t>(c) << 2);
        return shiftMix(y * k2 ^ z * k3) * k2;
    }
    return k2;
}

std::uint64_t hashLen17to32(const char* s, std::size_t len) noexcept
{
    const std::uint64_t a = load64(s) * k1;
    const std::uint64_t b = load64(s + 8);
    const std::uint64_t c = load64(s + len - 8) * k2;
    const std::uint64_t d = load64(s + len - 16) * k0;
    return hashLen16(rotate(a - b, 43) + rotate(c, 30) + d, a + rotate(b ^ k3, 20) - c + len);
}

std::pair<std::uint64_t, std::uint64_t> weakHashLen32WithSeeds(std::uint64_t w, std::uint64_t x,
                                                               std::uint64_t y, std::uint64_t z,
                                                               std::uint64_t a, std::uint64_t b) noexcept
{
    a += w;
    b = rotate(b + a + z, 21);
    const std::uint64_t c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return { a + z, b + c };
}

std::pair<std::uint64_t, std::uint64_t> weakHashLen32WithSeeds(const char* s, std::uint64_t a,
                                                               std::uint64_t b) noexcept
{
    return weakHashLen32WithSeeds(load64(s), load64(s + 8), load64(s + 16), load64(s + 24), a, b);
}

std::uint64_t hashLen33to64(const char* s, std::size_t len) noexcept
{
    std::uint64_t z = load64(s + 24);
    std::uint64_t a = load64(s) + (len + load64(s + len - 16)) * k0;
    std::uint64_t b = rotate(a + z, 52);
    std::uint64_t c = rotate(a, 37);
    a += load64(s + 8);
    c += rotate(a, 7);
    a += load64(s + 16);
    const std::uint64_t vf = a + z;
    const std::uint64_t vs = b + rotate(a, 31) + c;
    a = load64(s + 16) + load64(s + len - 32);
    z += load64(s + len - 8);
    b = rotate(a + z, 52);
    c = rotate(a, 37);
    a += load64(s + len - 24);
    c += rotate(a, 7);
    a += load64(s + len - 16);
    const std::uint64_t wf = a + z;
    const std::uint64_t ws = b + rotate(a, 31) + c;
    const std::uint64_t r = shiftMix((vf + ws) * k2 + (wf + vs) * k0);
    return shiftMix(r * k0 + vs) * k2;
}

} // namespace

std::uint64_t legacyStringHash(std::string_view text) noexcept
{
    const char* s = text.data();
    std::size_t len = text.size();
    if (len <= 32)
        return len <= 16 ? hashLen0to16(s, len) : hashLen17to32(s, len);
    if (len <= 64)
        return hashLen33to64(s, len);

    std::uint64_t x = load64(s + len - 40);
    std::uint64_t y = load64(s + len - 16) + load64(s + len - 56);
    std::uint64_t z = hashLen16(load64(s + len - 48) + len, load64(s + len - 24));
    auto v = weakHashLen32WithSeeds(s + len - 64, len, z);
    auto w = weakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + load64(s);

    len = (len - 1) & ~static_cast<std::size_t>(63);
    do
    {
        x = rotate(x + y + v.first + load64(s + 8), 37) * k1;
        y = rotate(y + v.second + load64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + load64(s + 40);
        z = rotate(z + w.first, 33) * k1;
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y + load64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z,
                     hashLen16(v.second, w.second) + x);
}

} // namespace Utility
