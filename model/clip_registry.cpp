#include "model/clip_registry.h"

#include "application/document.h"
#include "model/audio_clip.h"
#include "model/exceptions.h"
#include "model/midi_clip.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

namespace Score {

ClipRegistry::ClipRegistry(Application::uuid id, std::string name, Object* parent, Audio::StereoPool& pool)
    : Object(id, std::move(name), parent), pool_(pool)
{
}

ClipRegistry::ClipRegistry(const juce::XmlElement* element, Audio::StereoPool& pool) : Object(element), pool_(pool)
{
    const Application::Document* song = Application::song_of(parent());
    bool songIsNew = false;
    if (song != nullptr)
    {
        try
        {
            songIsNew = song->is_new();
        }
        catch (const std::exception&)
        {
            // No temporary folder to compare with: the song is a saved one.
        }
    }
    for (const auto* child : element->getChildIterator())
    {
        const int clipType = Utility::read_int(*child, "clipType", 0);
        if (clipType == 1)
            clips.push_back(std::make_shared<Midi::Clip>(child));
        else if (clipType == 0)
        {
            auto clip = std::make_shared<Audio::Clip>(child);
            if (song != nullptr)
                clip->load_media_(song->folder(), songIsNew, pool_);
            clips.push_back(std::move(clip));
        }
        else
            throw Application::Exception("Incorrect clip type: " + std::to_string(clipType));
    }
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
