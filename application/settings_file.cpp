#include "application/settings_file.h"

#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace Application::settings {

std::string set_aside_unreadable(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return {};
    const auto refusal = Utility::raw_xml_refusal(bytes.getData(), bytes.getSize());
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
