#include "model/clip.h"

#include "model/clip_registry.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

namespace Score {

Clip::Clip(const ClipRegistry& registry, std::int32_t take)
    : Object(genRandomId(), "Clip " + std::to_string(take), const_cast<ClipRegistry*>(&registry)), take(take)
{
}

Clip::Clip(const juce::XmlElement* element)
    : Object(element), take(Utility::read_int(*element, "take", 0)),
      offset(Utility::read_double(*element, "offset", 0.0))
{
}

std::unique_ptr<juce::XmlElement> Clip::write() const
{
    auto element = Object::write();
    element->setAttribute("clipType", clip_type());
    element->setAttribute("take", take);
    Utility::write_double(*element, "offset", offset.load());
    return element;
}

} // namespace Score
