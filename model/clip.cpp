#include "model/clip.h"

#include "model/xml_names.h"

#include "model/atomic_file.h"
#include "model/clip_registry.h"
#include "model/guid.h"
#include "model/xml_values.h"

#include <boost/filesystem/operations.hpp>

#include <juce_core/juce_core.h>

namespace Score {

namespace names = Utility::xml_names;

Clip::Clip(const ClipRegistry& registry, std::int32_t take)
    : Object(genRandomId(), "Clip " + std::to_string(take), const_cast<ClipRegistry*>(&registry)), take(take)
{
}

Clip::Clip(const juce::XmlElement* element)
    : Object(element), take(Utility::read_int(*element, names::take, 0)),
      offset(Utility::read_double(*element, names::offset, 0.0)), elementAsRead_(std::make_unique<juce::XmlElement>(*element))
{
}

Clip::~Clip() = default;

void Clip::adopt_(const ClipRegistry& registry)
{
    setParent_(const_cast<ClipRegistry*>(&registry));
}

void Clip::media_read_(const boost::filesystem::path& songFolder, std::string problem, std::string note)
{
    mediaFolder_ = songFolder;
    mediaProblem_ = std::move(problem);
    mediaNote_ = std::move(note);
    if (mediaProblem_.empty())
        elementAsRead_.reset();
}

std::unique_ptr<juce::XmlElement> Clip::element_as_read_() const
{
    if (mediaProblem_.empty() || elementAsRead_ == nullptr)
        return nullptr;
    auto element = Object::write();
    for (int i = 0; i < elementAsRead_->getNumAttributes(); ++i)
    {
        const auto name = elementAsRead_->getAttributeName(i);
        if (name != names::name.toString() && name != names::id.toString()
            && name != names::parent.toString())
            element->setAttribute(name, elementAsRead_->getAttributeValue(i));
    }
    for (const auto* child : elementAsRead_->getChildIterator())
        element->addChildElement(new juce::XmlElement(*child));
    return element;
}

void Clip::carry_unreadable_media_(const boost::filesystem::path& songFolder, const char* kind,
                                   std::initializer_list<const char*> suffixes) const
{
    for (const char* suffix : suffixes)
    {
        const auto name = qv::guid::toString(id()) + suffix;
        const auto target = songFolder / kind / name;
        const auto source = mediaFolder_ / kind / name;
        boost::system::error_code error;
        if (boost::filesystem::exists(boost::filesystem::symlink_status(target, error))
            || !boost::filesystem::is_regular_file(source, error))
            continue;
        Utility::copy_file_atomically(source, target);
    }
}

std::unique_ptr<juce::XmlElement> Clip::write() const
{
    auto element = Object::write();
    element->setAttribute(names::clipType, clip_type());
    element->setAttribute(names::take, take);
    Utility::write_double(*element, names::offset, offset.load());
    return element;
}

} // namespace Score
