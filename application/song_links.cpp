#include "application/song_links.h"

#include "model/xml_names.h"

#include "application/document.h"
#include "audio/track.h"
#include "model/clip.h"
#include "model/guid.h"
#include "model/loop.h"
#include "model/xml_values.h"

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <unordered_set>

namespace Application::song_links {

namespace names = Utility::xml_names;

namespace {

std::runtime_error corrupted(const std::string& what)
{
    return std::runtime_error("The project file is corrupted: " + what);
}

/// The first child whose "name" attribute is `name`, or null.
const juce::XmlElement* namedChild(const juce::XmlElement& element, const juce::Identifier& name)
{
    for (const auto* child : element.getChildIterator())
        if (child->getStringAttribute(names::name) == name.toString())
            return child;
    return nullptr;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string mediaFile(const Score::Clip& clip)
{
    return clip.clip_type() == 1 ? "midi/" + qv::guid::toString(clip.id()) + ".mid"
                                 : "audio/" + qv::guid::toString(clip.id()) + ".wav";
}

} // namespace

const juce::XmlElement* checked_root(const juce::XmlElement* root)
{
    if (root == nullptr)
        throw std::runtime_error("The project file is corrupted");
    if (objectId(root).is_nil())
        throw corrupted("the song's id is missing or damaged");
    if (const auto* trackList = namedChild(*root, names::parts::tracks))
    {
        std::unordered_set<uuid, UuidHash> seen;
        for (const auto* track : trackList->getChildIterator())
        {
            const auto id = objectId(track);
            if (id.is_nil())
                throw corrupted("the id of track " + quoted(Utility::read_text(*track, names::name)) + " is missing or damaged");
            if (!seen.insert(id).second)
                throw corrupted("two tracks share the id " + qv::guid::toString(id));
        }
    }
    return root;
}

void check_links(const Document& song)
{
    if (song.clipRegistry.parent() != &song)
        throw corrupted("the clip registry does not belong to the song");
    for (const auto& track : song.tracks.items())
    {
        auto& regions = const_cast<Score::RegionSequence&>(track->regions);
        if (regions.parent() != track.get())
            throw corrupted("the regions of track " + quoted(track->name()) + " do not belong to it");
        Score::RegionSequence::Locker locker(regions);
        for (const auto& region : locker)
            if (region->parent() != &regions)
                throw corrupted("a region of track " + quoted(track->name()) + " does not belong to it");
    }
}

ClipIds named_ids(const juce::XmlElement& root)
{
    ClipIds ids;
    // Iterative: the tree's depth is bounded, but the walk need not rely on it.
    std::vector<const juce::XmlElement*> pending { &root };
    while (!pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        for (const auto& text : { Utility::read_text(*element, names::id), element->getTagName().toStdString() })
            if (const auto id = qv::guid::fromString(text); !id.is_nil())
                ids.insert(id);
        for (const auto* child : element->getChildIterator())
            pending.push_back(child);
    }
    return ids;
}

std::vector<std::string> media_problems(const Document& song)
{
    std::vector<std::string> lines;
    for (const auto& track : song.tracks.items())
    {
        Score::RegionSequence::Locker locker(const_cast<Score::RegionSequence&>(track->regions));
        for (const auto& region : locker)
        {
            const auto* loop = dynamic_cast<const Score::Loop*>(region.get());
            if (loop == nullptr)
                continue;
            const auto where = "Track " + quoted(track->name()) + ", loop " + quoted(loop->name()) + ": ";
            for (const auto& clip : { loop->current_take(), loop->panic_take() })
                if (clip != nullptr)
                    for (const auto* problem : { &clip->media_problem(), &clip->media_note() })
                        if (!problem->empty())
                            lines.push_back(where + mediaFile(*clip) + ": " + *problem);
            for (const auto* missing : { &loop->missing_take(), &loop->missing_panic_take() })
                if (!missing->is_nil())
                    lines.push_back(where + "the clip " + qv::guid::toString(*missing) + " is not in the song");
        }
    }
    return lines;
}

std::string media_problems_message(const std::vector<std::string>& problems)
{
    std::string message = "These clips could not be read whole, and open empty unless their line says otherwise. "
                          "Their files stay on disk as they are, and saving keeps them:";
    for (const auto& line : problems)
        message += "\n" + line;
    return message;
}

} // namespace Application::song_links
