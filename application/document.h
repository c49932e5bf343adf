#pragma once
// The song: its package folder, time signature and span, the transport, the
// clip registry and the track list. This is the slice of the song document
// that the score model and the transport rely on; saving, loading and
// autosave build on it.
#include "model/clip_registry.h"
#include "model/object.h"
#include "model/owned_array.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace juce {
class File;
class XmlElement;
} // namespace juce

namespace Audio {
class Transport;
class TransportHost;
} // namespace Audio

namespace Application {

class Document final : public Object
{
    // First, because the clip registry reads its media relative to it.
    boost::filesystem::path folder_;

public:
    static constexpr const char* newSongName = "New Song";

    /// A new empty song (main thread) in a fresh folder of the user's
    /// temporary directory; its transport becomes the engine's current one.
    Document(uuid id, std::string name, Object* parent, Audio::TransportHost& engine);
    /// A song read from its project element, its media in `folder`. Throws
    /// std::runtime_error when the element lacks the transport or the clip
    /// registry, and what the clip registry throws.
    Document(const juce::XmlElement* root, Audio::TransportHost& engine, boost::filesystem::path folder, Object* parent);
    ~Document() override;

    int type() const override { return ObjectType::document; }
    /// The project element; creates the "audio" and "midi" folders first.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override;
    Children children() override;
    Children weakChildren() override { return children(); }

    /// The package folder.
    const boost::filesystem::path& folder() const noexcept { return folder_; }
    void set_folder(boost::filesystem::path folder) { folder_ = std::move(folder); }
    /// The package folder as a file; empty for an empty path.
    juce::File file() const;
    /// True while the song lies directly in the temporary directory: it was never saved.
    bool is_new() const;

    /// The clips that saving writes: the current and panic takes of every
    /// loop of the song, each once, ordered by address. Takes the track-list
    /// lock, each region list's lock and each loop's take lock in that order.
    std::vector<std::shared_ptr<Score::Clip>> write_referenced_clips() const;

    /// The time signature; written from the audio thread by command tracks.
    std::atomic<std::int32_t> numerator { 4 };
    std::atomic<std::int32_t> denominator { 4 };
    std::unique_ptr<Audio::Transport> transport;
    /// The song's clips, named "clipRegistry".
    Score::ClipRegistry clipRegistry;
    /// The song's tracks in lane order, guarded by trackListMutex.
    OwnedArray<Object> tracks;
    mutable std::mutex trackListMutex;
    /// The song's span in beats.
    std::atomic<double> startBeats { 0.0 };
    std::atomic<double> endBeats { 192.0 };
    /// False until the song's view takes it; until then no track is audible.
    std::atomic<bool> attached { false };
};

/// The song above an object: the first ancestor (or the object itself) of type document; null when none.
Document* song_of(const Object* object) noexcept;

} // namespace Application
