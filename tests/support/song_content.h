#pragma once
// The parts tests and benchmarks fill songs with: loops on a track, audio
// takes of a sine with their thumbnails, MIDI takes of a few notes, the two
// built-in inserts; and a song of many tracks made of them. Main thread.
#include "application/document.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"
#include "audio/track_processor.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "model/stereo_buffer.h"
#include "model/thumbnail_processor.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vyr::test {

/// A record loop over [begin, end) beats, appended to the track's regions.
inline std::shared_ptr<Score::Loop> add_loop(Audio::Track& track, double begin, double end, const std::string& name)
{
    auto loop = std::dynamic_pointer_cast<Score::Loop>(Score::Region::make_region(
        &track.regions, { begin, end }, Score::Region::RecordLoop, "", 0, true, false, true, 0));
    Score::RegionSequence::Locker(track.regions).push_back(loop);
    track.processor()->prepareForRegions();
    loop->setName(name);
    return loop;
}

/// A stereo take of `frames` frames at 44.1 kHz: a sine on the left, its negation on the right.
inline std::shared_ptr<Audio::Clip> audio_take(Application::Document& song, int frames)
{
    auto clip = std::make_shared<Audio::Clip>(song.clipRegistry, 1);
    clip->sample_rate = 44100;
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
    for (int i = 0; i < frames; ++i)
        left[std::size_t(i)] = 0.5f * std::sin(0.01f * float(i)), right[std::size_t(i)] = -left[std::size_t(i)];
    clip->buffer->append(left.data(), right.data(), frames);
    clip->minMaxThumbnail.init(frames, true);
    clip->rmsThumbnail.init(frames, false);
    Audio::build_thumbnails(*clip->buffer, clip->minMaxThumbnail, clip->rmsThumbnail);
    return clip;
}

/// A MIDI take of `notes` notes rising from middle C, each `length` beats
/// long, one every `spacing` beats from `first`.
inline std::shared_ptr<Midi::Clip> midi_take(Application::Document& song, int notes, double first, double spacing,
                                             double length)
{
    auto clip = std::make_shared<Midi::Clip>(song.clipRegistry, 1);
    clip->edit_events([&](Midi::EventSequence& events) {
        for (int i = 0; i < notes; ++i)
        {
            events.insert({ first + spacing * i, Midi::Message::inline_message(0x90, 60 + i, 100) });
            events.insert({ first + spacing * i + length, Midi::Message::inline_message(0x80, 60 + i, 0) });
        }
    });
    return clip;
}

/// Appends the built-in Metronome and Test Note inserts to the track's channel.
inline void add_built_in_inserts(Audio::Track& track, Audio::Context& engine)
{
    auto* channel = track.channel();
    for (const int builtIn : { -1, -2 })
    {
        const int position = static_cast<int>(channel->inserts.size());
        if (channel->can_emplace_insert(position, builtIn, false))
            channel->emplace_insert(position, std::make_unique<Audio::Insert>(channel, builtIn, engine));
    }
}

/// Fills the song with `trackCount` tracks, audio ("Voice <n>") and
/// instrument ("Keys <n>", with the built-in inserts) by turns, each with
/// `loopsPerTrack` four-beat loops holding a take (a tenth of a second of
/// audio, or sixteen notes), and a cable from every track to the master.
inline void fill_many_tracks(Application::Document& song, Audio::Patchbay& patchbay, int trackCount, int loopsPerTrack)
{
    for (int t = 0; t < trackCount; ++t)
    {
        const bool instrument = t % 2 == 1;
        auto& track = song.create_track(instrument ? Audio::Track::instrument : Audio::Track::audio);
        track.setName((instrument ? "Keys " : "Voice ") + std::to_string(t));
        if (instrument)
            add_built_in_inserts(track, song.engine);
        for (int l = 0; l < loopsPerTrack; ++l)
        {
            auto loop = add_loop(track, 4.0 * l, 4.0 * l + 4, "Loop " + std::to_string(l));
            if (instrument)
                loop->performance(midi_take(song, 16, 0.0, 0.25, 0.2));
            else
                loop->performance(audio_take(song, 4410));
        }
        song.mixer->connect(track.channel()->audioOutputs.at(0), patchbay.master(), {}, {});
    }
}

} // namespace vyr::test
