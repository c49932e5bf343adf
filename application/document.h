#pragma once
// The song: its package folder, time signature and span, the transport, the
// clip registry, the mixer and the track list. A new song starts empty; a
// song read from its project element is built top-down, so that every
// element's parent exists before the elements that name it. The song saves
// itself into its package, and autosaves while it is open.
#include "application/autosave_timer.h"
#include "application/project_source.h"
#include "audio/graph_changes.h"
#include "audio/track_vector.h"
#include "base/thread_check.h"
#include "model/clip_registry.h"
#include "model/object.h"

#include <boost/filesystem/path.hpp>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace juce {
class File;
class XmlElement;
} // namespace juce

namespace Audio {
class Context;
class Mixer;
class Patchbay;
class Transport;
} // namespace Audio

namespace Application {

class Application;

class Document final : public Object
{
public:
    static constexpr const char* newSongName = "New Song";

    /// A new empty song (main thread) in a fresh folder of the user's
    /// temporary directory; its transport becomes the engine's current one.
    Document(uuid id, std::string name, Object* parent, Audio::Context& engine, Audio::Patchbay& patchbay);
    /// Reads a song from its project element, whose media lie in `folder`:
    /// the transport, the clips, the mixer, the tracks in two passes (command
    /// and control tracks last, at their places), their channels, and last the
    /// cables. Throws std::runtime_error when the element lacks the transport
    /// or the clip registry, or a track its channel, and what the readers of
    /// its parts throw. Main thread.
    Document(const juce::XmlElement* root, Audio::Context& engine, Audio::Patchbay& patchbay,
             boost::filesystem::path folder, Object* parent);
    /// Opens the song package in `folder` (see documentXml: the project file,
    /// a recovered one, or a newer autosave when the user wants it, asked
    /// through the application's alert), reads it as above, lets go of the
    /// clips no loop uses and starts the autosave timer. Once the song is built from a chosen autosave, that
    /// autosave replaces the project file. Throws std::runtime_error "The
    /// project file is corrupted" when the package holds no readable project,
    /// and what reading throws. Main thread.
    Document(Application& application, Audio::Context& engine, Audio::Patchbay& patchbay,
             const boost::filesystem::path& folder);
    /// Tears the song down so that the engine never reaches a part of it that is gone.
    ~Document() override;

    int type() const override { return ObjectType::document; }
    /// The project element; creates the "audio" and "midi" folders first.
    std::unique_ptr<juce::XmlElement> write() const override;
    ConstChildren children() const override;
    Children children() override;
    Children weakChildren() override { return children(); }

    /// The package folder.
    const boost::filesystem::path& folder() const noexcept { return folder_; }
    void set_folder(boost::filesystem::path folder)
    {
        VYR_ASSERT_MAIN_THREAD();
        folder_ = std::move(folder);
    }
    /// The package folder as a file; empty for an empty path.
    juce::File file() const;
    /// True while the song lies directly in the temporary directory: it was never saved.
    bool is_new() const;
    /// The song's name for the user: its object name while it is new, else the package folder's stem.
    std::string real_name() const;

    /// Rewrites the package: the project file (through a temporary file),
    /// the media of the clips in use and the staged media of the song; only
    /// once the project is on disk, deletes the autosave and the media that
    /// no clip uses, and records the song as recent. Throws (std::runtime_error
    /// or boost::filesystem::filesystem_error, naming the file) when the
    /// package or the project cannot be written; nothing is deleted then.
    /// Main thread.
    void save();
    /// Makes `folder` the song's package under `name`: gives the song and
    /// everything in it fresh ids and writes the project and the media there.
    /// The old package is left as it is. The song's own package is saved in
    /// place instead, as save() does, keeping its backups and the rest.
    /// Refuses (std::runtime_error) a folder that holds other things but no
    /// song; on any failure the song keeps its name and package (its ids
    /// stay new). Main thread.
    void saveAs(const std::string& name, const boost::filesystem::path& folder);
    /// Writes "autosave.xml" now, whatever the transport does, and restarts
    /// the minute until the next timed autosave. Returns false, with the
    /// reason in autosave_error(), when it could not be written. Main thread.
    bool autosave() noexcept;
    /// Why the last autosave failed; empty after one that succeeded, and after a save.
    const std::string& autosave_error() const noexcept { return autosaveError_; }
    /// Called with why when an autosave fails and the one before it (or the
    /// save since) did not:
    /// from then on a crash would lose the song's latest changes, which the
    /// user must know once, not at every minute. Main thread.
    std::function<void(const std::string&)> on_autosave_failed;
    /// Rolls the autosave into the backups and deletes it, when the song is
    /// closed. Returns false, logging why, when the rotation failed; the
    /// autosave is kept then. Main thread.
    bool roll_back_autosave() noexcept;
    /// Rotates the backups of the package in `folder` with its autosave
    /// (which stays). Throws at the first step that fails.
    static void roll_back_autosave_(const boost::filesystem::path& folder);
    /// The timer that autosaves the song while it is stopped. Main thread.
    AutosaveTimer& autosave_timer() noexcept { return autosaveTimer_; }

    /// What could not be read when the song was opened, one line per clip a
    /// loop uses (the track, the loop, the file and why); empty for a song
    /// read whole. Opening through the application shows them in one alert.
    const std::vector<std::string>& media_problems() const noexcept { return mediaProblems_; }
    /// Whether the song as last written (saved or autosaved) differs from
    /// its last save or from the state marked unchanged; edits that record
    /// no undo step count too. Autosave first to compare the song as it is now.
    bool differs_from_saved() const noexcept { return writtenFingerprint_ != savedFingerprint_; }
    /// Takes the song as last written for its saved state (a song just opened or made).
    void mark_unchanged() noexcept
    {
        VYR_ASSERT_MAIN_THREAD();
        savedFingerprint_ = writtenFingerprint_;
    }

    /// The clips that saving writes: the current and panic takes of every
    /// loop of the song, each once, in the order the lanes reach them (track
    /// by track, each region list in its order, a loop's current take before
    /// its panic take), so that a song saves the same way every time. Takes
    /// the track-list lock, each region list's lock and each loop's take lock
    /// in that order.
    std::vector<std::shared_ptr<Score::Clip>> write_referenced_clips() const;

    /// A new track of `type` at the end of the list, its name made unique. Main thread.
    Audio::Track& create_track(Audio::Track::Type type);
    /// Appends a track made for this song (a copy), its name made unique. Main thread.
    Audio::Track& add_track(std::unique_ptr<Audio::Track> track);
    /// Takes the track out of the list and hands it over; null when it is not in the list.
    std::unique_ptr<Audio::Track> removeTrack(const Audio::Track& track);
    /// Moves the track in front of the track now at `index` (past the end:
    /// last); a track not in the list stays out. Main thread.
    void moveTrack(const Audio::Track& track, std::size_t index);

    Audio::Context& engine;
    Audio::Patchbay& patchbay;

private:
    /// While a song is read: its edits of the graph, all rebuilt once when the reading ends.
    std::optional<Audio::GraphChanges> reading_;
    // Before the clip registry: reading a song's clips loads their media from the folder.
    boost::filesystem::path folder_;

public:
    // What the device callback reads of the song comes before the transport:
    // the transport makes itself the engine's current one as it is built.
    /// The time signature; written from the audio thread by command tracks.
    std::atomic<std::int32_t> numerator { 4 };
    std::atomic<std::int32_t> denominator { 4 };
    /// The song's span in beats.
    std::atomic<double> startBeats { 0.0 };
    std::atomic<double> endBeats { 192.0 };
    /// False until the song's view takes it; until then no track is audible.
    std::atomic<bool> attached { false };
    /// The song's tracks in lane order, guarded by tracks.mutex.
    TrackVector tracks;
    std::unique_ptr<Audio::Transport> transport;
    /// The song's clips, named "clipRegistry".
    Score::ClipRegistry clipRegistry;
    std::unique_ptr<Audio::Mixer> mixer;

private:
    Document(project_source source, Audio::Context& engine, Audio::Patchbay& patchbay,
             const boost::filesystem::path& folder, Object* parent);
    /// The reading constructor's work, within a reading scope that lasts until it is done.
    Document(Object::reading_scope&&, const juce::XmlElement* root, Audio::Context& engine, Audio::Patchbay& patchbay,
             boost::filesystem::path folder, Object* parent);
    /// Writes the project element into the package's project file.
    void writeProject_();
    /// Enters the song in the application's recent songs, when there is an application.
    void recordRecent_();
    /// Reads the track elements in two passes and links each track to its channel.
    void readTracks_(const juce::XmlElement& trackList, const juce::XmlElement* mixerElement);
    /// Reads the channel of `track` from the mixer element and links them.
    void readChannelOf_(Audio::Track& track, const juce::XmlElement& trackElement, const juce::XmlElement* mixerElement);

    std::string autosaveError_;
    /// Every id the project element named when the song was opened: no media
    /// file of theirs is swept while the song stays open, so media of clips
    /// that could not be read or linked are never lost by a save.
    std::unordered_set<uuid, UuidHash> namedWhenOpened_;
    std::vector<std::string> mediaProblems_;
    /// What opening tells the user about an autosave it did not open.
    std::string autosaveNotice_;
    /// Fingerprints of the project element last written and last saved.
    std::uint64_t writtenFingerprint_ = 0;
    std::uint64_t savedFingerprint_ = 0;
    // Last, so that it stops first: no autosave starts while the song goes.
    AutosaveTimer autosaveTimer_;
};

/// The song above an object: the first ancestor (or the object itself) of type document; null when none.
Document* song_of(const Object* object) noexcept;

} // namespace Application
