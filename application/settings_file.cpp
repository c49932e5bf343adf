#include "application/settings_file.h"

#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <string_view>

namespace Application::settings {

namespace {

/// Whether an element holds text other than blanks. The store writes none;
/// and the library's one-line writer, which the store runs over every value
/// it reads, fails on an element that follows text when its attributes run
/// past the wrap length (it breaks the line with no line break to write).
bool holdsText(std::string_view text)
{
    // From where the reader starts: past a byte order mark and the declaration, which ends at the first "?>".
    if (text.substr(0, 3) == "\xef\xbb\xbf")
        text.remove_prefix(3);
    if (const auto from = text.find_first_not_of(" \t\r\n");
        from != std::string_view::npos && text.compare(from, 5, "<?xml") == 0)
    {
        const auto close = text.find("?>", from);
        text.remove_prefix(close == std::string_view::npos ? text.size() : close + 2);
    }
    bool inTag = false;
    char quote = 0;
    for (const char c : text)
    {
        if (quote != 0)
            quote = c == quote ? 0 : quote;
        else if (inTag)
        {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
        }
        else if (c == '<')
            inTag = true;
        else if (!(c == ' ' || (c >= '\t' && c <= '\r')))
            return true;
    }
    return false;
}

} // namespace

std::string set_aside_unreadable(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return {};
    const std::string_view text(static_cast<const char*>(bytes.getData()), bytes.getSize());
    auto refusal = Utility::raw_xml_refusal(text.data(), text.size());
    if (refusal.empty() && holdsText(text))
        refusal = "an element in it holds text";
    if (refusal.empty())
        return {};
    const auto aside = file.getSiblingFile(file.getFileName() + ".unreadable");
    const auto said = "The settings in " + file.getFullPathName().toStdString() + " cannot be read ("
                      + std::string(refusal) + "); "
                      + (file.moveFileTo(aside) ? "they are kept as " + aside.getFullPathName().toStdString()
                                                : std::string("they stay where they are"))
                      + ", and the settings start afresh.";
    std::cerr << said << '\n';
    return said;
}

} // namespace Application::settings
