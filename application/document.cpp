#include "application/document.h"

#include "application/temp_folders.h"
#include "audio/transport.h"
#include "model/guid.h"
#include "model/xml_values.h"

#include <boost/filesystem/operations.hpp>
#include <juce_core/juce_core.h>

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
    : Object(id, std::move(name), parent), tracks(genRandomId(), "tracks", this),
      folder_(temp_folders::user_root() / randomFolderName())
{
    transport = std::make_unique<Audio::Transport>(this, engine);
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
    result.emplace_back(tracks);
    return result;
}

Object::Children Document::children()
{
    Children result { *transport };
    result.emplace_back(tracks);
    return result;
}

std::unique_ptr<juce::XmlElement> Document::write() const
{
    auto element = Object::write();
    ensureFolder(folder_ / "audio");
    ensureFolder(folder_ / "midi");
    element->addChildElement(transport->write().release());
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

Document* song_of(const Object* object) noexcept
{
    for (const Object* at = object; at != nullptr; at = at->parent())
        if (at->type() == ObjectType::document)
            if (const auto* document = dynamic_cast<const Document*>(at))
                return const_cast<Document*>(document);
    return nullptr;
}

} // namespace Application
