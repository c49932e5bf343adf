#include "model/clip_registry.h"

#include "application/document.h"

#include <juce_core/juce_core.h>

namespace Score {

ClipRegistry::ClipRegistry(Application::uuid id, std::string name, Object* parent, Audio::StereoPool& pool)
    : Object(id, std::move(name), parent), pool_(pool)
{
}

std::shared_ptr<Clip> ClipRegistry::find(const Application::uuid& id) const
{
    for (const auto& clip : clips)
        if (clip->id() == id)
            return clip;
    return nullptr;
}

std::unique_ptr<juce::XmlElement> ClipRegistry::write() const
{
    auto element = Object::write();
    const Application::Document* song = Application::song_of(parent());
    if (song == nullptr)
        return element;
    for (const auto& clip : song->write_referenced_clips())
    {
        clip->write_media(song->folder());
        element->addChildElement(clip->write().release());
    }
    return element;
}

} // namespace Score
