#pragma once
// A clip: one piece of recorded or imported media, the audio of an audio take
// or the events of a MIDI take, shared between its registry and the loops
// that use it. Its media files lie in the song's folder, named by its id.
#include "model/object.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Score {

class ClipRegistry;

class Clip : public Application::Object
{
public:
    /// A new clip named "Clip <take>", with a random id, under the registry.
    Clip(const ClipRegistry& registry, std::int32_t take);
    /// The clip part of a clip element: the object attributes, "take" and "offset".
    explicit Clip(const juce::XmlElement* element);

    int type() const override { return Application::ObjectType::clip; }
    /// The clip element: "clipType", "take" and "offset"; subclasses add theirs.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override { return {}; }
    Children children() override { return {}; }
    Children weakChildren() override { return {}; }

    /// 0 for an audio clip, 1 for a MIDI clip.
    virtual int clip_type() const = 0;
    /// A deep copy with a new random id under `registry`.
    virtual std::unique_ptr<Clip> clone(const ClipRegistry& registry) const = 0;
    /// Writes the clip's media to a file the user chose; throws std::runtime_error when it cannot.
    virtual void exportFile(const std::string& path) const = 0;
    /// Fills the clip from a media file; `progress` (may be null) receives progress in [0, 1].
    virtual void importFile(const std::string& path, std::atomic<double>* progress) = 0;
    /// The clip's length in beats.
    virtual double length() const = 0;
    /// Writes the clip's media files into the song folder; throws std::runtime_error when it cannot.
    virtual void write_media(boost::filesystem::path songFolder) const = 0;

    /// The take number the clip was made for.
    std::int32_t take;
    /// The clip's play offset in beats; a record loop plays its current take from here.
    std::atomic<double> offset { 0.0 };
};

} // namespace Score
