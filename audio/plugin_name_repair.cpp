#include "audio/plugin_name_repair.h"

#include <cstdint>
#include <string>

namespace Audio {

namespace {

/// Well-formed UTF-8 with at least one sequence of several bytes.
bool is_multibyte_utf8(const std::string& bytes)
{
    bool multibyte = false;
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t value = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1, value = lead & 0x1fu;
        else if (lead >= 0xe0 && lead <= 0xef)
            extra = 2, value = lead & 0x0fu;
        else if (lead >= 0xf0 && lead <= 0xf4)
            extra = 3, value = lead & 0x07u;
        else
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            if (i + k >= bytes.size())
                return false;
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xc0u) != 0x80u)
                return false;
            value = (value << 6) | (next & 0x3fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((extra == 2 && value < 0x800) || (extra == 3 && (value < 0x10000 || value > 0x10ffff))
            || (value >= 0xd800 && value <= 0xdfff))
            return false;
        multibyte = true;
        i += extra + 1;
    }
    return multibyte;
}

} // namespace

juce::String repair_utf8_misread(const juce::String& text)
{
    std::string bytes;
    bool beyondAscii = false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c > 0xff)
            return text;
        beyondAscii = beyondAscii || c >= 0x80;
        bytes.push_back(static_cast<char>(c));
    }
    if (!beyondAscii || !is_multibyte_utf8(bytes))
        return text;
    // A lone Latin-1 letter such as "é" is not valid UTF-8 on its own, so right names stay.
    return juce::String::fromUTF8(bytes.data(), static_cast<int>(bytes.size()));
}

bool repair_description_texts(juce::PluginDescription& description)
{
    bool changed = false;
    for (juce::String* field : { &description.name, &description.descriptiveName, &description.manufacturerName,
                                 &description.category, &description.version })
    {
        const auto repaired = repair_utf8_misread(*field);
        if (repaired != *field)
        {
            *field = repaired;
            changed = true;
        }
    }
    return changed;
}

int repair_known_plugin_texts(juce::KnownPluginList& list)
{
    int repaired = 0;
    for (auto description : list.getTypes())
        if (repair_description_texts(description))
        {
            // The entry of the same plug-in is replaced where it stands.
            list.addType(description);
            ++repaired;
        }
    return repaired;
}

} // namespace Audio
