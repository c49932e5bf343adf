#include "ui_toolkit/utf8_text.h"

namespace kiv::utf8_text {

char32_t next(std::string_view text, std::size_t& pos) noexcept
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t extra;
    char32_t cp;
    if (lead < 0x80)
    {
        ++pos;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; cp = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; cp = lead & 0x07; }
    else
    {
        ++pos;
        return replacement;
    }
    if (pos + extra >= text.size())
    {
        ++pos;
        return replacement;
    }
    for (std::size_t i = 1; i <= extra; ++i)
    {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if ((c & 0xC0) != 0x80)
        {
            ++pos;
            return replacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
    {
        ++pos;
        return replacement;
    }
    pos += extra + 1;
    return cp;
}

std::size_t length(std::string_view text) noexcept
{
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < text.size(); ++n)
        next(text, pos);
    return n;
}

std::size_t byte_offset(std::string_view text, std::size_t index) noexcept
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < index && pos < text.size(); ++i)
        next(text, pos);
    return pos;
}

std::size_t boundary_at_or_before(std::string_view text, std::size_t byte) noexcept
{
    std::size_t pos = 0, last = 0;
    while (pos < text.size() && pos <= byte)
    {
        last = pos;
        next(text, pos);
    }
    return pos <= byte ? pos : last;
}

std::size_t boundary_at_or_after(std::string_view text, std::size_t byte) noexcept
{
    std::size_t pos = 0;
    while (pos < text.size() && pos < byte)
        next(text, pos);
    return pos;
}

} // namespace kiv::utf8_text
