// The song's XML readers: the song itself with its transport and clip
// registry, region lists with loops and automation regions, and the transport.
#include "application/document.h"
#include "audio/transport.h"
#include "model/clip_registry.h"
#include "model/region.h"
#include "model/xml_values.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/offline_engine.h"

#include <juce_core/juce_core.h>

namespace {

void readRegions(const juce::XmlElement& element)
{
    for (const auto* child : element.getChildIterator())
    {
        try
        {
            if (auto region = Score::read_region(*child))
                region->write();
        }
        catch (const std::exception&)
        {
        }
        readRegions(*child);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static vyr::test::offline_engine engine;
    const auto root = Utility::parse_xml(data, size);
    if (root == nullptr)
        return 0;
    try
    {
        Application::Document song(root.get(), engine, vyr::fuzz::scratch() / "song", nullptr);
        song.clipRegistry.write();
        readRegions(*root);
    }
    catch (const std::exception&)
    {
    }
    try
    {
        Audio::Transport transport(root.get(), engine);
        transport.write();
    }
    catch (const std::exception&)
    {
    }
    readRegions(*root);
    return 0;
}
