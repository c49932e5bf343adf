#pragma once
// The MIDI take: a time-ordered sequence of MIDI messages, times in beats
// from the clip's start, guarded by the clip's mutex (the looper inserts on
// the audio thread without waiting for it). Written as a standard MIDI file in the song's "midi"
// folder; imported from one track of a MIDI file.
#include "model/clip.h"
#include "model/media_stamp.h"
#include "model/midi_file.h"

#include <juce_core/juce_core.h>

#include <array>
#include <chrono>
#include <mutex>

namespace Midi {

class Clip final : public Score::Clip
{
public:
    /// A note for drawing: start and end in beats (the largest finite double
    /// while it has no end) and its note-on.
    struct Note
    {
        double start = 0.0;
        double end = 0.0;
        Message noteOn;

        friend bool operator<(const Note& a, const Note& b) noexcept
        {
            if (a.start != b.start)
                return a.start < b.start;
            if (a.end != b.end)
                return a.end < b.end;
            return a.noteOn < b.noteOn;
        }
    };
    using NotesByPitch = std::array<std::vector<Note>, 128>;

    /// An empty clip (the looper's takes).
    Clip(const Score::ClipRegistry& registry, std::int32_t take);
    /// Reads a clip element and, when its parent lies in a song, the clip's
    /// MIDI file from the song's "midi" folder.
    explicit Clip(const juce::XmlElement* element);
    /// Reads the clip's MIDI file from the song folder's "midi" folder (for a
    /// clip whose element named no parent, once the registry adopted it). A
    /// missing or unreadable file leaves the clip empty, with why in media_problem().
    void load_media_(const boost::filesystem::path& songFolder);

    int clip_type() const override { return 1; }
    std::unique_ptr<Score::Clip> clone(const Score::ClipRegistry& registry) const override;
    /// Writes the events as a MIDI file at the path; throws std::runtime_error when it cannot.
    void exportFile(const std::string& path) const override;
    /// Imports every track in turn, so the clip ends with the file's last
    /// track and its name. Throws Audio::ClipReadException for a file that is
    /// no readable MIDI file.
    void importFile(const std::string& path, std::atomic<double>* progress) override;
    /// The time of the last event, 0 when there is none.
    double length() const override;
    /// Writes "midi/<id>.mid" in the song folder (unless it is the file the
    /// events were read from and they did not change since); throws
    /// std::runtime_error when it cannot.
    void write_media(boost::filesystem::path songFolder) const override;
    /// The clip element; for a clip whose file could not be read, as it was read.
    std::unique_ptr<juce::XmlElement> write() const override;

    /// Replaces the events with one track of a MIDI file (tracks counted among
    /// its complete track chunks, so a truncated file keeps the tracks that
    /// arrived whole): overlapping notes
    /// of one pitch and channel merge, orphan and empty notes are dropped.
    /// Reports 0.5 through `progress` when the file or track cannot be read
    /// (the events are then unchanged).
    void importMidiFileTrack(const std::string& path, int track, std::atomic<double>& progress);

    /// The media file, or an empty file for a clip that belongs to no song.
    juce::File sequenceFile() const;
    /// Note-ons paired with their note-offs, per note number.
    NotesByPitch note_sequence() const;

    /// A copy of the events.
    EventSequence events() const;
    /// Runs f(EventSequence&) under the clip's mutex and marks the events
    /// changed: for building a clip before a loop plays it or records into it.
    template <class F>
    decltype(auto) edit_events(F&& f)
    {
        std::lock_guard lock(mutex_);
        changed_();
        return f(sequence_);
    }
    /// Runs f(const EventSequence&) under the clip's mutex (views, saving).
    template <class F>
    decltype(auto) read_events(F&& f) const
    {
        std::lock_guard lock(mutex_);
        return f(static_cast<const EventSequence&>(sequence_));
    }

    // Once a take records, the looper on the audio thread is the only one that
    // changes its events: it inserts under the mutex but never waits for it,
    // and it reads without it. Other threads only read, under the mutex.

    /// Audio thread: inserts the event without waiting and without allocating.
    /// False, with nothing inserted, while another thread holds the events or
    /// while the storage is full and no larger storage has been provided; the
    /// event is moved from only when it is inserted.
    bool try_insert_live(TimedMessage&& event);
    /// Audio thread: runs f(const EventSequence&) without the mutex.
    template <class F>
    decltype(auto) read_events_live(F&& f) const
    {
        return f(static_cast<const EventSequence&>(sequence_));
    }
    /// Main thread: once fewer than `room` free places are left, makes larger
    /// storage ready (at least twice the present one), which the next insert
    /// that finds the storage full moves the events into. Frees storage that
    /// an earlier move left behind.
    void provide_room(std::size_t room);
    /// Places the events' storage holds without growing.
    std::size_t capacity() const;

    /// When the events last changed.
    std::chrono::system_clock::time_point lastModified() const;
    /// How many times the events changed: a new count for every change.
    std::uint64_t change_count() const;

private:
    /// Marks the events changed; under mutex_.
    void changed_() noexcept
    {
        lastModified_ = std::chrono::system_clock::now();
        ++changes_;
    }
    /// Replaces the events with the tracks' events (loading the media file).
    void loadEvents_(const std::vector<FileTrack>& tracks);

    EventSequence sequence_;
    /// Larger storage made ready on the main thread, or what a move left behind.
    EventSequence spare_;
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point lastModified_;
    std::uint64_t changes_ = 0;
    /// lastModified_ as the events were read from the song's file.
    std::chrono::system_clock::time_point readStamp_ {};
    /// What the MIDI file was last written from (write_media).
    mutable Utility::MediaStamp written_;
};

} // namespace Midi
