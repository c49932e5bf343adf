#include "model/guid.h"

#include <random>

namespace qv::guid {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void storeLittleEndian(unsigned char* bytes, unsigned long long value)
{
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

std::string toString(const uuid& id)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i)
    {
        text[2 * i] = digits[id.data[i] >> 4];
        text[2 * i + 1] = digits[id.data[i] & 0x0f];
    }
    return text;
}

uuid fromString(const std::string& text)
{
    uuid id {};
    if (text.size() != 32)
        return id;
    for (int i = 0; i < 16; ++i)
    {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return uuid {};
        id.data[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return id;
}

uuid makeVersion4(unsigned long long low, unsigned long long high)
{
    uuid id {};
    storeLittleEndian(id.data, low);
    storeLittleEndian(id.data + 8, high);
    id.data[6] = static_cast<unsigned char>((id.data[6] & 0x0f) | 0x40);
    id.data[8] = static_cast<unsigned char>((id.data[8] & 0x3f) | 0x80);
    return id;
}

uuid genRandomId()
{
    thread_local std::mt19937 generator { std::random_device {}() };
    std::uniform_int_distribution<unsigned long long> distribution;
    const auto low = distribution(generator);
    const auto high = distribution(generator);
    return makeVersion4(low, high);
}

} // namespace qv::guid
