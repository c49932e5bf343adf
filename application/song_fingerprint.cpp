#include "application/song_fingerprint.h"

#include "model/xml_names.h"

#include <juce_core/juce_core.h>

namespace Application {

namespace names = Utility::xml_names;

namespace {

constexpr std::uint64_t fnvPrime = 1099511628211ull;

void mix(std::uint64_t& hash, const juce::String& text)
{
    for (auto* at = text.toRawUTF8(); *at != 0; ++at)
        hash = (hash ^ static_cast<unsigned char>(*at)) * fnvPrime;
    hash = (hash ^ 0xffu) * fnvPrime; // ends the text, so "ab"+"c" differs from "a"+"bc"
}

/// A track with hover auditioning has its audition flag set by whichever lane
/// the pointer is over, so the flag it was written with is no edit.
bool auditionFollowsPointer(const juce::XmlElement& element)
{
    return element.hasTagName(names::track.toString()) && element.getIntAttribute(names::hoverAudition) != 0;
}

void mixElement(std::uint64_t& hash, const juce::XmlElement& element, bool skipPosition)
{
    if (element.isTextElement())
    {
        mix(hash, element.getText());
        return;
    }
    mix(hash, element.getTagName());
    const bool skipAudition = auditionFollowsPointer(element);
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto& name = element.getAttributeName(i);
        if ((skipPosition && name == names::position.toString()) || (skipAudition && name == names::audition.toString()))
            continue;
        mix(hash, name);
        mix(hash, element.getAttributeValue(i));
    }
    for (const auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        mixElement(hash, *child, false);
    mix(hash, "/");
}

} // namespace

std::uint64_t song_fingerprint(const juce::XmlElement& project)
{
    std::uint64_t hash = 14695981039346656037ull;
    mix(hash, project.getTagName());
    for (int i = 0; i < project.getNumAttributes(); ++i)
    {
        mix(hash, project.getAttributeName(i));
        mix(hash, project.getAttributeValue(i));
    }
    for (const auto* child = project.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        mixElement(hash, *child, child->hasTagNameIgnoringNamespace(names::transport.toString()));
    return hash;
}

} // namespace Application
