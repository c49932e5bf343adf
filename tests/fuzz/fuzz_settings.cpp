// The settings file as the application reads it at start-up: set aside when
// the store's reader could not take it, else read by the store, and its
// values read as the settings readers read XML values.
#include "application/settings_file.h"
#include "model/xml_values.h"
#include "tests/fuzz/fuzz_input.h"

#include <juce_data_structures/juce_data_structures.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const juce::File file(vyr::fuzz::as_file(data, size, "fuzz.settings"));
    Application::settings::set_aside_unreadable(file);
    if (file.existsAsFile())
    {
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile store(file, options);
        const auto& values = store.getAllProperties();
        for (int i = 0; i < values.size(); ++i)
            (void)Utility::parse_xml_text(values.getAllValues()[i].toStdString());
    }
    file.getSiblingFile(file.getFileName() + ".unreadable").deleteFile();
    return 0;
}
