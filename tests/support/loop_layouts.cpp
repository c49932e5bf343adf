#include "tests/support/loop_layouts.h"

#include "audio/audio_track_processor.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/track.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"

#include <cmath>
#include <random>

namespace vyr::test {

namespace {

constexpr const char* recordLoopName = "Groove";

/// A take of `beats` beats at `tempo` with its pads; its right channel is
/// the left one for a mono take, else a voice of its own.
std::shared_ptr<Audio::Clip> makeTake(const Application::Document& song, double rate, double tempo, double beats,
                                      int seed, bool mono)
{
    const int pad = Audio::Clip::recordedPad;
    const int frames = static_cast<int>(beats * 60.0 / tempo * rate) + 2 * pad;
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const auto x = static_cast<float>(i);
        left[i] = 0.3f * std::sin(0.05f * x + static_cast<float>(seed)) + noise(random);
        right[i] = mono ? left[i] : 0.3f * std::sin(0.031f * x) + noise(random);
    }
    auto clip = std::make_shared<Audio::Clip>(song.clipRegistry, seed);
    clip->sample_rate = rate;
    clip->tempo = tempo;
    clip->padSamples = pad;
    clip->buffer->append(left.data(), right.data(), frames);
    return clip;
}

/// The tempo from 120 down to 50 bpm, 2.5 bpm every quarter beat.
void rampTempoDown(loop_layout& l)
{
    for (int step = 1; step <= 28; ++step)
    {
        const double bpm = 120.0 - 2.5 * step;
        l.changes.push_back({ 0.25 * step, "tempo " + std::to_string(bpm), [bpm](layout_song& s) { s.set_tempo(bpm); } });
    }
}

} // namespace

layout_song::layout_song(const loop_layout& l) : layout(l), engine(l.rate, l.block)
{
    if (layout.record)
    {
        // A constant input: every recorded frame is known.
        for (int c = 0; c < engine.input.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill(engine.input.getWritePointer(c), 0.25f, engine.input.getNumSamples());
    }
    build_(*engine.song);
    // The play head stands at the start before playing, as after a user's
    // move of it: the players get ready there while the transport stands.
    transport().position.store(std::llround(layout.start * 60.0 / layout.songTempo * layout.rate));
}

layout_song::~layout_song()
{
    tracks.clear();
    recordLoops.clear();
    playLoops.clear();
}

void layout_song::build_(Application::Document& song)
{
    tracks.clear();
    recordLoops.clear();
    playLoops.clear();
    song.endBeats = 1.0e9;
    song.transport->bpm.store(layout.songTempo);
    for (int t = 0; t < layout.tracks; ++t)
    {
        Audio::Track& track = song.create_track(Audio::Track::audio);
        song.mixer->connect(track.channel()->audioOutputs.at(0), engine.patchbay.master(), {}, {});
        if (layout.record)
            song.mixer->connect(&engine.hardwareInput(), track.channel()->audioInputs.at(0), {}, {});
        auto record = Score::Region::make_region(&track.regions, { 0.0, layout.recordBeats }, Score::Region::RecordLoop,
                                                 {}, 0.0, true, false, true, 0);
        record->setName(recordLoopName);
        auto play = Score::Region::make_region(&track.regions, layout.playLoop, Score::Region::PlayLoop,
                                               recordLoopName, 0.0, true, false, true, layout.semitones(t));
        {
            Score::RegionSequence::Locker locker(track.regions);
            locker.push_back(record);
            locker.push_back(play);
        }
        track.processor()->prepareForRegions();
        auto& recordLoop = static_cast<Score::Loop&>(*record);
        if (!layout.record)
        {
            // An older take under the current one, for a change to bring back.
            recordLoop.performance(makeTake(song, layout.rate, layout.takeTempo(t), layout.recordBeats, 1000 + t,
                                            layout.monoTakes));
            recordLoop.performance(
                makeTake(song, layout.rate, layout.takeTempo(t), layout.recordBeats, t, layout.monoTakes));
        }
        tracks.push_back(&track);
        recordLoops.push_back(std::static_pointer_cast<Score::Loop>(record));
        playLoops.push_back(std::static_pointer_cast<Score::Loop>(play));
    }
}

void layout_song::play()
{
    Audio::Transport& t = transport();
    for (Audio::Track* track : tracks)
        if (auto* processor = dynamic_cast<Audio::AudioTrackProcessor*>(track->processor()))
            processor->prepareTakes();
    if (layout.cycle)
    {
        t.cycleStart.store(layout.cycle->begin);
        t.cycleEnd.store(layout.cycle->end);
        t.cycleEnabled.store(true);
    }
    t.position.store(std::llround(layout.start * 60.0 / layout.songTempo * layout.rate));
    clockAtPlay_.store(t.beatClock.load());
    engine.post(layout.record ? Audio::TransportCommand::Record : Audio::TransportCommand::Play);
}

void layout_song::switch_song()
{
    beforeSwitch_.store(played_beats());
    auto old = std::move(engine.song);
    // The new song's transport is the engine's from here on: the device
    // plays it, stopped, while it is built.
    engine.song = std::make_unique<Application::Document>(Application::Object::genRandomId(), "Switched", nullptr,
                                                          engine.context, engine.patchbay);
    engine.song->attached.store(true);
    build_(*engine.song);
    old.reset();
    play();
}

void layout_song::set_tempo(double bpm)
{
    (void)transport().postCommand(Audio::TransportCommand::SetTempo, bpm);
}

void layout_song::transpose(int semitones)
{
    for (const auto& loop : playLoops)
        loop->pitchChgSemis.store(semitones);
}

void layout_song::make_takes_stereo()
{
    for (std::size_t t = 0; t < recordLoops.size(); t += 2)
    {
        const auto take = std::dynamic_pointer_cast<Audio::Clip>(recordLoops[t]->current_take());
        if (take == nullptr)
            continue;
        const int frames = take->frames();
        juce::AudioBuffer<float> both(2, frames);
        take->buffer->copyTo(0, both, 0, frames);
        for (int i = 0; i < frames; ++i)
            both.setSample(1, i, 0.3f * std::sin(0.013f * static_cast<float>(i)));
        take->buffer->copyFrom(0, both, frames);
    }
}

double layout_song::played_beats() const
{
    return beforeSwitch_.load() + const_cast<layout_song*>(this)->transport().beatClock.load() - clockAtPlay_.load();
}

std::vector<loop_layout> loop_layouts()
{
    std::vector<loop_layout> layouts;
    // 16 stretched tracks of a record loop and a play loop after it, under a
    // song loop over the play loops, with edits while it plays.
    {
        loop_layout l;
        l.name = "end_to_end_under_a_song_loop";
        l.cycle = qv::interval<double> { 4.0, 12.0 };
        l.start = 10.0;
        l.beats = 12.0;
        l.changes = {
            { 1.0, "a lane's regions put back as an undo does",
              [](layout_song& s) {
                  std::vector<std::shared_ptr<Score::Region>> same { s.recordLoops[0], s.playLoops[0] };
                  s.tracks[0]->restore_regions(same);
              } },
            { 3.0, "an older take made current again",
              [](layout_song& s) { s.recordLoops[1]->performance(s.recordLoops[1]->takes().back()); } },
            { 5.0, "a play loop deleted",
              [](layout_song& s) {
                  std::vector<std::shared_ptr<Score::Region>> rest { s.recordLoops[2] };
                  s.tracks[2]->restore_regions(rest);
                  s.playLoops[2].reset();
              } },
        };
        layouts.push_back(l);
    }
    {
        loop_layout l;
        l.name = "tempo_below_half_the_takes";
        l.tracks = 8;
        l.takeTempo = [](int) { return 131.0; };
        l.songTempo = 60.0;
        l.playLoop = { 4.0, 1.0e6 };
        l.beats = 4.0;
        layouts.push_back(l);
    }
    {
        loop_layout l;
        l.name = "tempo_ramp_from_120_to_50";
        l.tracks = 8;
        // At the lowest tempo the song allows, 60, these take more than twice their time.
        l.takeTempo = [](int t) { return 124.0 + t; };
        l.playLoop = { 4.0, 1.0e6 };
        l.beats = 10.0;
        rampTempoDown(l);
        layouts.push_back(l);
    }
    {
        loop_layout l;
        // The ramp's steps land a few blocks before the wrap, pass after pass.
        l.name = "tempo_ramp_under_a_song_loop";
        l.cycle = qv::interval<double> { 4.0, 8.0 };
        l.start = 6.0;
        l.beats = 10.0;
        rampTempoDown(l);
        layouts.push_back(l);
    }
    {
        loop_layout l;
        l.name = "play_loops_transposed";
        l.semitones = [](int t) { return std::array { 7, 12, -12, -24 }[static_cast<std::size_t>(t % 4)]; };
        l.takeTempo = [](int t) { return t % 2 == 0 ? 120.0 : 100.0 + t; };
        l.cycle = qv::interval<double> { 4.0, 8.0 };
        l.start = 6.0;
        l.beats = 8.0;
        l.changes = {
            { 3.0, "every play loop transposed by +7", [](layout_song& s) { s.transpose(7); } },
            { 5.0, "every play loop transposed by -24", [](layout_song& s) { s.transpose(-24); } },
        };
        layouts.push_back(l);
    }
    {
        loop_layout l;
        l.name = "recording_under_a_song_loop";
        l.tracks = 4;
        l.record = true;
        l.cycle = qv::interval<double> { 0.0, 4.0 };
        l.start = 0.0;
        l.beats = 14.0;
        layouts.push_back(l);
    }
    {
        loop_layout l;
        l.name = "a_take_turning_stereo";
        l.tracks = 8;
        l.monoTakes = true;
        l.playLoop = { 4.0, 1.0e6 };
        l.beats = 6.0;
        l.changes = { { 2.0, "takes given a right channel of their own",
                        [](layout_song& s) { s.make_takes_stereo(); }, true } };
        layouts.push_back(l);
    }
    for (const int block : { 1, 64, 256, 5121, 8192 })
    {
        loop_layout l;
        l.name = "blocks_of_" + std::to_string(block) + "_frames";
        l.block = block;
        l.tracks = block == 1 ? 2 : 16;
        l.cycle = block == 1 ? qv::interval<double> { 4.0, 5.0 } : qv::interval<double> { 4.0, 8.0 };
        l.start = block == 1 ? 4.75 : 6.0;
        l.beats = block == 1 ? 0.5 : block > 5000 ? 20.0 : 4.0;
        layouts.push_back(l);
    }
    {
        loop_layout l;
        l.name = "a_song_switch_while_playing";
        l.tracks = 8;
        l.playLoop = { 4.0, 1.0e6 };
        l.beats = 6.0;
        l.changes = { { 2.0, "another song opened", [](layout_song& s) { s.switch_song(); } } };
        layouts.push_back(l);
    }
    return layouts;
}

} // namespace vyr::test
