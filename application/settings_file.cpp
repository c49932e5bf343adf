#include "application/settings_file.h"

#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace Application::settings {

namespace {

/// Whether an element holds text other than blanks, as the reader reads it.
/// The store writes none; and the library's one-line writer, which the store
/// runs over every value it reads, fails on an element that follows text when
/// its attributes run past the wrap length (it breaks the line with no line
/// break to write). The depth is bounded by the checks before.
bool holdsText(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement() ? child->getText().trim().isNotEmpty() : holdsText(*child))
            return true;
    return false;
}

} // namespace

std::string set_aside_unreadable(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return {};
    auto refusal = Utility::raw_xml_refusal(bytes.getData(), bytes.getSize());
    if (refusal.empty())
        if (const auto root = Utility::parse_xml(bytes.getData(), bytes.getSize()); root != nullptr && holdsText(*root))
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
