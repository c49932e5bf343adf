#pragma once
// Songs of audio tracks laid out the ways a musician lays out loops every
// day, played through the offline engine's device callback: loops laid end
// to end under a song loop, tempos far from the takes' own, ramps,
// transpositions, recording under a song loop, a take turning stereo, long
// and short device blocks, a song switch. The real-time check and the audio
// benchmark play the same layouts.
#include "model/interval.h"
#include "tests/support/offline_song.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Audio { class Track; }
namespace Score { class Loop; }

namespace vyr::test {

class layout_song;

/// How a layout's song is made and played.
struct loop_layout
{
    std::string name;
    double rate = 48000.0;
    int block = 256;
    int tracks = 16;
    double songTempo = 120.0;
    /// Track t's take tempo (its loops are stretched to the song's tempo).
    std::function<double(int)> takeTempo = [](int t) { return 100.0 + 2.0 * t; };
    /// Every track has a record loop [0, recordBeats) with a take, and a
    /// play loop over `playLoop` that replays it.
    double recordBeats = 4.0;
    qv::interval<double> playLoop { 4.0, 12.0 };
    /// Track t's play loop's transposition in semitones.
    std::function<int(int)> semitones = [](int) { return 0; };
    /// The song loop, if any.
    std::optional<qv::interval<double>> cycle;
    /// The beat playing starts from, and how many beats it plays.
    double start = 4.0;
    double beats = 8.0;
    /// Records into the record loops (from a constant input, no takes
    /// before) instead of playing.
    bool record = false;
    /// Takes with the same samples on both channels.
    bool monoTakes = false;

    /// A change made while the song plays, once the play head has gone
    /// `afterBeats` beats: on the main thread, or on the device's thread
    /// between two blocks for what only the audio side may touch.
    struct change
    {
        double afterBeats;
        std::string what;
        std::function<void(layout_song&)> make;
        bool betweenBlocks = false;
    };
    std::vector<change> changes;
};

/// The layout's song on an offline engine, stopped at the layout's start.
class layout_song
{
public:
    explicit layout_song(const loop_layout& layout);
    ~layout_song();

    /// Main thread: plays (or records) from the layout's start.
    void play();
    /// Main thread: a new song of the same layout becomes the engine's while
    /// this one plays, and plays from its start once built; this one goes.
    void switch_song();
    /// Main thread: the tempo, as the transport panel sets it.
    void set_tempo(double bpm);
    /// Main thread: every play loop gets the transposition.
    void transpose(int semitones);
    /// Between blocks: the takes of every other track get a right channel of their own.
    void make_takes_stereo();

    /// Beats the play head has gone since play(), across switches; any thread.
    double played_beats() const;

    Audio::Transport& transport() { return engine.transport(); }

    const loop_layout layout;
    offline_song engine;
    std::vector<Audio::Track*> tracks;
    std::vector<std::shared_ptr<Score::Loop>> recordLoops;
    std::vector<std::shared_ptr<Score::Loop>> playLoops;

private:
    void build_(Application::Document& song);

    std::atomic<double> clockAtPlay_ { 0.0 };
    std::atomic<double> beforeSwitch_ { 0.0 };
};

/// The layouts of the real-time check and the audio benchmark.
std::vector<loop_layout> loop_layouts();

} // namespace vyr::test
