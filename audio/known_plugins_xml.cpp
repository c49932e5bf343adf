#include "audio/known_plugins_xml.h"

#include "audio/plugin_name_repair.h"

#include <vector>

namespace Audio {

namespace {
constexpr const char* rootTag = "KNOWNPLUGINS";
constexpr const char* blacklistedTag = "BLACKLISTED";
} // namespace

void read_known_plugins(juce::KnownPluginList& list, const juce::XmlElement& stored)
{
    list.clear();
    list.clearBlacklistedFiles();
    if (!stored.getTagName().equalsIgnoreCase(rootTag))
        return;

    std::vector<juce::PluginDescription> descriptions;
    for (const auto* child : stored.getChildIterator())
    {
        juce::PluginDescription description;
        if (child->getTagName().equalsIgnoreCase(blacklistedTag))
            list.addToBlacklist(child->getStringAttribute("id"));
        else if (description.loadFromXml(*child))
        {
            // Lists stored before names were decoded hold them misread.
            repair_description_texts(description);
            descriptions.push_back(description);
        }
    }
    // The list puts each added entry first; adding the last one first keeps the stored order.
    for (auto it = descriptions.rbegin(); it != descriptions.rend(); ++it)
        list.addType(*it);
}

std::string known_plugins_text(const juce::KnownPluginList& list)
{
    const auto xml = list.createXml();
    return xml->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
}

} // namespace Audio
