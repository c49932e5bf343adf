#include "application/document.h"

#include "application/temp_folders.h"
#include "audio/transport.h"
#include "audio/transport_host.h"
#include "model/loop.h"
#include "model/guid.h"
#include "model/xml_values.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace fs = boost::filesystem;

namespace Application {

namespace {

/// A folder name of the form "%%%%-%%%%-%%%%-%%%%", each "%" a random lower-case hexadecimal digit.
std::string randomFolderName()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device entropy;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string name;
    for (int group = 0; group < 4; ++group)
    {
        if (group > 0)
            name += '-';
        for (int i = 0; i < 4; ++i)
            name += digits[digit(entropy)];
    }
    return name;
}

/// Makes `folder` exist as a folder, replacing a plain file of that name.
void ensureFolder(const fs::path& folder)
{
    boost::system::error_code error;
    const auto status = fs::symlink_status(folder, error);
    if (fs::exists(status) && !fs::is_directory(status))
        fs::remove(folder);
    fs::create_directories(folder);
}

fs::path withoutTrailingSeparators(fs::path path)
{
    auto text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return fs::path(text);
}

} // namespace

Document::Document(uuid id, std::string name, Object* parent, Audio::TransportHost& engine)
    : Object(id, std::move(name), parent), folder_(temp_folders::user_root() / randomFolderName()),
      transport(std::make_unique<Audio::Transport>(this, engine)),
      clipRegistry(genRandomId(), "clipRegistry", this, engine.stereoPool()), tracks(genRandomId(), "tracks", this)
{
}

namespace {

const juce::XmlElement& requiredChild(const juce::XmlElement* root, const char* tag)
{
    if (root == nullptr)
        throw std::runtime_error("The project file is corrupted");
    const auto* child = Utility::child_ignoring_case(*root, tag);
    if (child == nullptr)
        throw std::runtime_error(std::string("The project file is corrupted: it has no ") + tag);
    return *child;
}

const juce::XmlElement* validRoot(const juce::XmlElement* root)
{
    if (root == nullptr)
        throw std::runtime_error("The project file is corrupted");
    return root;
}

/// The saved id of the track list, the first child named "tracks"; a fresh one without it.
uuid trackListId(const juce::XmlElement& root)
{
    for (const auto* child : root.getChildIterator())
        if (child->getStringAttribute("name") == "tracks")
            return objectId(child);
    return Object::genRandomId();
}

/// A time signature part; one that cannot be a signature reads as 4.
std::int32_t signaturePart(const juce::XmlElement& root, const char* name)
{
    const auto* signature = Utility::child_ignoring_case(root, "timeSignature");
    const auto value = signature != nullptr ? Utility::read_int(*signature, name, 4) : 4;
    return value > 0 ? value : 4;
}

} // namespace

Document::Document(const juce::XmlElement* root, Audio::TransportHost& engine, boost::filesystem::path folder, Object* parent)
    : Object(objectId(validRoot(root)), Utility::read_text(*root, "name"), parent),
      folder_(std::move(folder)), numerator(signaturePart(*root, "numerator")),
      denominator(signaturePart(*root, "denominator")),
      transport(std::make_unique<Audio::Transport>(&requiredChild(root, "transport"), engine)),
      clipRegistry(&requiredChild(root, "clipRegistry"), engine.stereoPool()),
      tracks(trackListId(*root), "tracks", this),
      startBeats(Utility::read_double(*root, "startBeats", 0.0)), endBeats(Utility::read_double(*root, "endBeats", 0.0))
{
}

Document::~Document()
{
    // Tracks refer to the transport; they go first.
    tracks.clear();
    transport.reset();
}

Object::ConstChildren Document::children() const
{
    ConstChildren result { *transport };
    result.emplace_back(clipRegistry);
    result.emplace_back(tracks);
    return result;
}

Object::Children Document::children()
{
    Children result { *transport };
    result.emplace_back(clipRegistry);
    result.emplace_back(tracks);
    return result;
}

std::unique_ptr<juce::XmlElement> Document::write() const
{
    auto element = Object::write();
    ensureFolder(folder_ / "audio");
    ensureFolder(folder_ / "midi");
    element->addChildElement(transport->write().release());
    element->addChildElement(clipRegistry.write().release());
    element->addChildElement(tracks.write().release());
    Utility::write_double(*element, "startBeats", startBeats.load());
    Utility::write_double(*element, "endBeats", endBeats.load());
    auto* signature = element->createNewChildElement("timeSignature");
    signature->setAttribute("numerator", numerator.load());
    signature->setAttribute("denominator", denominator.load());
    return element;
}

juce::File Document::file() const
{
    return folder_.empty() ? juce::File() : juce::File(juce::String(folder_.string()));
}

bool Document::is_new() const
{
    return withoutTrailingSeparators(withoutTrailingSeparators(folder_).parent_path())
           == withoutTrailingSeparators(temp_folders::user_root());
}

namespace {

/// Collects the takes of every loop in the region lists below `object`.
void collectTakes(Object& object, std::vector<std::shared_ptr<Score::Clip>>& clips)
{
    if (auto* sequence = dynamic_cast<Score::RegionSequence*>(&object))
    {
        // children() of a region list takes its lock; the Locker does instead.
        Score::RegionSequence::Locker locker(*sequence);
        for (const auto& region : locker)
            if (const auto* loop = dynamic_cast<const Score::Loop*>(region.get()))
            {
                if (auto current = loop->current_take())
                    clips.push_back(std::move(current));
                if (auto panic = loop->panic_take())
                    clips.push_back(std::move(panic));
            }
        return;
    }
    for (Object& child : object.children())
        collectTakes(child, clips);
}

} // namespace

std::vector<std::shared_ptr<Score::Clip>> Document::write_referenced_clips() const
{
    std::vector<std::shared_ptr<Score::Clip>> clips;
    {
        std::lock_guard lock(trackListMutex);
        collectTakes(const_cast<OwnedArray<Object>&>(tracks), clips);
    }
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) { return a.get() < b.get(); });
    clips.erase(std::unique(clips.begin(), clips.end()), clips.end());
    return clips;
}

Document* song_of(const Object* object) noexcept
{
    for (const Object* at = object; at != nullptr; at = at->parent())
        if (at->type() == ObjectType::document)
            if (const auto* document = dynamic_cast<const Document*>(at))
                return const_cast<Document*>(document);
    return nullptr;
}

} // namespace Application
