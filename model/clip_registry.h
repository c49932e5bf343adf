#pragma once
// The clips of one song (or of no song, for the application's own registry).
// With the song it writes exactly the clips that loops refer to, and their
// media; when a song is read it rebuilds every clip, loads its media and
// repairs missing waveform thumbnails.
#include "model/clip.h"

#include <memory>
#include <vector>

namespace Audio { class StereoPool; }

namespace Score {

class ClipRegistry final : public Application::Object
{
public:
    /// An empty registry whose clips keep their audio in `pool`.
    ClipRegistry(Application::uuid id, std::string name, Object* parent, Audio::StereoPool& pool);
    /// Reads the registry and all its clips with their media. Throws
    /// Application::Exception for a clip type other than 0 and 1.
    ClipRegistry(const juce::XmlElement* element, Audio::StereoPool& pool);

    int type() const override { return Application::ObjectType::clipRegistry; }
    /// The registry element with the song's referenced clips; writes their
    /// media into the song folder first (throws std::runtime_error when that fails).
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }

    /// The first clip read with the song whose id is `id`, or null.
    std::shared_ptr<Clip> find(const Application::uuid& id) const;

    /// Where the registry's clips keep their audio.
    Audio::StereoPool& pool() const noexcept { return pool_; }

    /// The clips read with the song. A song opened from its package empties it
    /// once its loops are read, so that a clip no loop uses is freed.
    std::vector<std::shared_ptr<Clip>> clips;

private:
    Audio::StereoPool& pool_;
};

} // namespace Score
