#include "model/midi_clip.h"

#include "application/document.h"
#include "model/audio_file_decoder.h"
#include "model/midi_chunks.h"
#include "model/clip_registry.h"
#include "model/guid.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <iterator>

namespace Midi {

namespace {

bool isReadableFile(const std::string& path)
{
    boost::system::error_code error;
    return !path.empty() && boost::filesystem::is_regular_file(path, error);
}

/// A note-on or note-off of the track, with where it came from for a stable order.
struct NoteEvent
{
    int channel;
    int note;
    double time;
    bool on;
    TimedMessage event;
};

/// The events of one track as a clip keeps them: overlapping notes of one
/// pitch and channel merged, note-offs without a note-on, note-ons without a
/// note-off and notes of no length dropped; other events kept at their times.
EventSequence mergedTrack(const FileTrack& track)
{
    std::vector<NoteEvent> notes;
    EventSequence result;
    std::vector<TimedMessage> others;
    for (const auto& event : track)
    {
        const Message& m = event.message;
        if (m.is_note_on() || m.is_note_off())
            notes.push_back({ m.channel(), m.data1(), event.time, m.is_note_on(), event });
        else
            others.push_back(event);
    }
    std::stable_sort(notes.begin(), notes.end(), [](const NoteEvent& a, const NoteEvent& b) {
        if (a.channel != b.channel)
            return a.channel < b.channel;
        if (a.note != b.note)
            return a.note < b.note;
        return a.time < b.time;
    });

    for (std::size_t begin = 0; begin < notes.size();)
    {
        std::size_t end = begin;
        while (end < notes.size() && notes[end].channel == notes[begin].channel && notes[end].note == notes[begin].note)
            ++end;
        // Of each run of note-ons (or note-offs) only the last counts.
        std::vector<const NoteEvent*> runs;
        for (std::size_t i = begin; i < end; ++i)
        {
            if (!runs.empty() && runs.back()->on == notes[i].on)
                runs.back() = &notes[i];
            else
                runs.push_back(&notes[i]);
        }
        std::size_t i = 0;
        while (i < runs.size() && !runs[i]->on)
            ++i;
        for (; i + 1 < runs.size(); i += 2)
        {
            const NoteEvent& on = *runs[i];
            const NoteEvent& off = *runs[i + 1];
            if (off.time > on.time)
            {
                result.insert(on.event);
                result.insert(off.event);
            }
        }
        begin = end;
    }
    for (auto& event : others)
        result.insert(std::move(event));
    return result;
}

} // namespace

Clip::Clip(const Score::ClipRegistry& registry, std::int32_t take)
    : Score::Clip(registry, take), lastModified_(std::chrono::system_clock::now())
{
}

Clip::Clip(const juce::XmlElement* element)
    : Score::Clip(element), lastModified_(std::chrono::system_clock::now())
{
    if (const Application::Document* song = Application::song_of(parent()))
        load_media_(song->folder());
}

void Clip::load_media_(const boost::filesystem::path& songFolder)
{
    if (songFolder.empty())
        return; // no song folder to read from: the clip stays empty
    const auto path = songFolder / "midi" / (qv::guid::toString(id()) + ".mid");
    boost::system::error_code error;
    const auto status = boost::filesystem::status(path, error);
    std::string problem;
    if (!boost::filesystem::exists(status))
        problem = "the file is missing";
    else if (!boost::filesystem::is_regular_file(status))
        problem = "it is not a file";
    else if (const auto tracks = read_midi_file(path.string()))
        loadEvents_(*tracks);
    else
        problem = "it is no readable MIDI file";
    if (!problem.empty())
        std::cerr << "The MIDI of clip " << qv::guid::toString(id()) << " cannot be read: " << path.string() << ": "
                  << problem << std::endl;
    media_read_(songFolder, problem);
    std::lock_guard lock(mutex_);
    readStamp_ = lastModified_;
}

void Clip::loadEvents_(const std::vector<FileTrack>& tracks)
{
    std::lock_guard lock(mutex_);
    sequence_.clear();
    for (const auto& track : tracks)
        for (const auto& event : track)
            sequence_.insert(event);
    changed_();
}

juce::File Clip::sequenceFile() const
{
    const Application::Document* song = Application::song_of(parent());
    if (song == nullptr || song->folder().empty())
        return {};
    return juce::File(juce::String((song->folder() / "midi" / (qv::guid::toString(id()) + ".mid")).string()));
}

std::unique_ptr<Score::Clip> Clip::clone(const Score::ClipRegistry& registry) const
{
    auto copy = std::make_unique<Clip>(registry, take);
    copy->sequence_ = events();
    return copy;
}

EventSequence Clip::events() const
{
    std::lock_guard lock(mutex_);
    return sequence_;
}

bool Clip::try_insert_live(TimedMessage&& event)
{
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    if (sequence_.size() == sequence_.capacity())
    {
        if (spare_.capacity() <= sequence_.size())
            return false;
        // Moves within the spare's capacity allocate nothing; the old storage
        // stays behind as the spare until the main thread frees it.
        spare_.clear();
        std::move(sequence_.begin(), sequence_.end(), std::back_inserter(spare_));
        sequence_.swap(spare_);
        spare_.clear();
    }
    sequence_.insert(std::move(event));
    changed_();
    return true;
}

void Clip::provide_room(std::size_t room)
{
    EventSequence unused;
    std::size_t wanted = 0;
    {
        std::lock_guard lock(mutex_);
        if (spare_.capacity() <= sequence_.capacity())
            unused.swap(spare_);
        if (sequence_.capacity() - sequence_.size() >= room || spare_.capacity() > 0)
            return; // `unused` is freed outside the lock
        wanted = std::max(sequence_.capacity() * 2, sequence_.size() + room);
    }
    EventSequence larger;
    larger.reserve(wanted);
    std::lock_guard lock(mutex_);
    if (spare_.capacity() < wanted)
        spare_.swap(larger);
}

std::size_t Clip::capacity() const
{
    std::lock_guard lock(mutex_);
    return sequence_.capacity();
}

std::chrono::system_clock::time_point Clip::lastModified() const
{
    std::lock_guard lock(mutex_);
    return lastModified_;
}

std::uint64_t Clip::change_count() const
{
    std::lock_guard lock(mutex_);
    return changes_;
}

void Clip::exportFile(const std::string& path) const
{
    write_midi_file(path, events());
}

void Clip::write_media(boost::filesystem::path songFolder) const
{
    if (!media_problem().empty())
    {
        carry_unreadable_media_(songFolder, "midi", { ".mid" });
        return;
    }
    const auto file = songFolder / "midi" / (qv::guid::toString(id()) + ".mid");
    // The file the events were read from is rewritten only once they change:
    // it may hold what the clip does not keep (tempo, System Exclusive).
    boost::system::error_code error;
    if (songFolder == media_folder() && lastModified() == readStamp_ && boost::filesystem::is_regular_file(file, error))
        return;
    // Counted before the events are copied: a change in between leaves the
    // file newer than its stamp, so the next save compares it again.
    Utility::MediaStamp::Version version { change_count() };
    if (written_.current(file, version))
        return;
    written_.record(file, std::move(version), write_midi_file(file, events()));
}

std::unique_ptr<juce::XmlElement> Clip::write() const
{
    if (auto asRead = element_as_read_())
        return asRead;
    return Score::Clip::write();
}

double Clip::length() const
{
    std::lock_guard lock(mutex_);
    return sequence_.empty() ? 0.0 : sequence_.back().time;
}

void Clip::importMidiFileTrack(const std::string& path, int track, std::atomic<double>& progress)
{
    constexpr double unreadable = 0.5;
    if (!isReadableFile(path))
    {
        progress.store(unreadable);
        return;
    }
    take = 0;
    setName(boost::filesystem::path(path).stem().string() + " " + std::to_string(track + 1));
    // A truncated file still gives its complete tracks, numbered as they come.
    const auto tracks = read_midi_file_whole_tracks(path);
    if (!tracks || track < 0 || static_cast<std::size_t>(track) >= tracks->size())
    {
        progress.store(unreadable);
        return;
    }
    auto merged = mergedTrack((*tracks)[static_cast<std::size_t>(track)]);
    media_read_({}); // the events are the imported file's now, to be written as new
    std::lock_guard lock(mutex_);
    sequence_ = std::move(merged);
    changed_();
}

void Clip::importFile(const std::string& path, std::atomic<double>*)
{
    if (!isReadableFile(path))
        throw Audio::ClipReadException("Unable to read MIDI file: " + path);
    take = 0;
    setName(boost::filesystem::path(path).stem().string());
    const auto tracks = read_midi_file_whole_tracks(path);
    if (!tracks)
        throw Audio::ClipReadException("Unable to read MIDI file: " + path);
    // Each track replaces the events: the clip ends with the last track.
    std::atomic<double> progress { 0.0 };
    for (std::size_t t = 0; t < tracks->size(); ++t)
        importMidiFileTrack(path, static_cast<int>(t), progress);
}

Clip::NotesByPitch Clip::note_sequence() const
{
    NotesByPitch notes;
    // Paired on a copy, so the looper finds the events free again at once.
    const EventSequence sequence = events();
    for (const auto& event : sequence)
    {
        const Message& m = event.message;
        const bool on = m.is_note_on();
        if (!on && !m.is_note_off())
            continue;
        const int pitch = m.data1();
        if (pitch > 127)
            continue;
        auto& line = notes[static_cast<std::size_t>(pitch)];
        const double t = event.time;
        const auto sounding = std::find_if(line.begin(), line.end(),
                                           [t](const Note& note) { return note.start < t && t < note.end; });
        if (on)
        {
            if (sounding != line.end())
                continue;
            Note note { t, DBL_MAX, m };
            line.insert(std::upper_bound(line.begin(), line.end(), note), std::move(note));
        }
        else if (sounding != line.end())
            sounding->end = t;
    }
    return notes;
}

} // namespace Midi
