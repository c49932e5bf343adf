#include "model/clip_registry.h"

#include "model/xml_names.h"

#include "application/document.h"
#include "model/audio_clip.h"
#include "model/exceptions.h"
#include "model/guid.h"
#include "model/midi_clip.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>

namespace Score {

namespace names = Utility::xml_names;

namespace {

const char* clipKind(int clipType)
{
    return clipType == 1 ? "MIDI clip" : "audio clip";
}

/// Every clip has an id of its own: of two under one id, loops would play
/// the first in the other's place and the second would be lost at the next save.
void checkClipIds(const juce::XmlElement& registry)
{
    std::unordered_map<Application::uuid, int, Application::UuidHash> typeOf;
    for (const auto* child : registry.getChildIterator())
    {
        const auto id = Application::objectId(child);
        if (id.is_nil())
            continue;
        const int clipType = Utility::read_int(*child, names::clipType, 0);
        const auto [first, added] = typeOf.emplace(id, clipType);
        if (!added)
            throw Application::Exception(std::string("the ") + clipKind(clipType) + " " + qv::guid::toString(id)
                                         + " carries the id of "
                                         + (first->second == clipType ? std::string("another ")
                                            : first->second == 1      ? std::string("a ")
                                                                      : std::string("an "))
                                         + clipKind(first->second));
    }
}

} // namespace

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
    checkClipIds(*element);
    for (const auto* child : element->getChildIterator())
    {
        const int clipType = Utility::read_int(*child, names::clipType, 0);
        if (clipType != 0 && clipType != 1)
            throw Application::Exception("Incorrect clip type: " + std::to_string(clipType));
        std::shared_ptr<Clip> clip;
        if (clipType == 1)
            clip = std::make_shared<Midi::Clip>(child);
        else
            clip = std::make_shared<Audio::Clip>(child);
        // The registry that reads a clip owns it, whatever its "parent" says:
        // a clip naming no parent (or another one) would find no song folder,
        // open empty and lose its media at the next save.
        clip->adopt_(*this);
        if (song != nullptr)
        {
            if (auto* audio = dynamic_cast<Audio::Clip*>(clip.get()))
                audio->load_media_(song->folder(), songIsNew, pool_);
            else if (clip->media_folder() != song->folder())
                static_cast<Midi::Clip&>(*clip).load_media_(song->folder());
        }
        clips.push_back(std::move(clip));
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
