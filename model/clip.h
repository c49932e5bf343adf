#pragma once
// A clip: one piece of recorded or imported media, the audio of an audio take
// or the events of a MIDI take, shared between its registry and the loops
// that use it. Its media files lie in the song's folder, named by its id.
#include "model/object.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <cstdint>
#include <initializer_list>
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
    ~Clip() override;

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

    /// Why the clip's media could not be read when its song was opened
    /// ("the file is missing", ...); empty when they were read, and for
    /// clips made since. Such a clip stays empty, its files stay as they are
    /// on disk, and the song writes its element back as it was read.
    const std::string& media_problem() const noexcept { return mediaProblem_; }
    /// What the user should know about media that were read in part (a file
    /// cut short): the clip holds what could be read, and its files stay as
    /// they are on disk. Empty for media read whole.
    const std::string& media_note() const noexcept { return mediaNote_; }
    /// Makes the registry that reads the clip its parent (an element without
    /// "parent" names none). Main thread, while the song is read.
    void adopt_(const ClipRegistry& registry);
    /// The song folder the clip's media were read from; empty for a clip made since.
    const boost::filesystem::path& media_folder() const noexcept { return mediaFolder_; }

    /// The take number the clip was made for.
    std::int32_t take;
    /// The clip's play offset in beats; a record loop plays its current take from here.
    std::atomic<double> offset { 0.0 };

protected:
    /// Records that the media were read from `songFolder`; with a problem,
    /// that they could not be; with a note, that they were read in part.
    /// Main thread, while the song is read.
    void media_read_(const boost::filesystem::path& songFolder, std::string problem = {}, std::string note = {});
    /// For write(): the element as read, with the clip's present name, id and
    /// parent, when its media could not be read; else null.
    std::unique_ptr<juce::XmlElement> element_as_read_() const;
    /// For write_media() of a clip whose media could not be read: its files
    /// (`kind` folder, id + each suffix) are left alone, and copied as they
    /// are into another song folder that lacks them (a Save As).
    void carry_unreadable_media_(const boost::filesystem::path& songFolder, const char* kind,
                                 std::initializer_list<const char*> suffixes) const;

private:
    std::unique_ptr<juce::XmlElement> elementAsRead_;
    std::string mediaProblem_;
    std::string mediaNote_;
    boost::filesystem::path mediaFolder_;
};

} // namespace Score
