#pragma once
// The worker half of importing one audio file as a loop: decode it into a
// new clip of the song, fit it to whole bars, and make the play loop that
// plays it. Placing the loop on its lane is the caller's, on the main thread.
#include "arrangement/loops/loop_tempo.h"
#include "model/progress_share.h"

#include <atomic>
#include <memory>
#include <string>

namespace Audio {
class Clip;
}
namespace Score {
class ClipRegistry;
class Loop;
class Region;
template <class, class>
class ObjectSequence;
} // namespace Score

namespace event_surface {

struct decoded_audio_loop
{
    std::shared_ptr<Audio::Clip> clip;
    loop_fit fit;
};

/// Worker thread: a new clip on `registry` decoded from `path` (its progress
/// moves across `progress`'s share as the file decodes, and ends at the
/// share's end), its tempo set so that it lasts `fit.beats` beats in bars of
/// `beats_per_bar`. Throws Audio::ClipReadException when the file cannot be
/// decoded or holds no audio.
decoded_audio_loop decode_audio_loop(const Score::ClipRegistry& registry, const std::string& path,
                                     double beats_per_bar, const Score::ProgressShare& progress);

/// A play loop of the decoded clip on `regions` (not placed yet), starting at
/// `start_beat` and lasting the fitted length, named after the clip. Main
/// thread, where the track that owns `regions` is known to exist.
std::shared_ptr<Score::Loop> make_imported_loop(Score::ObjectSequence<Score::Region, std::mutex>* regions,
                                                const decoded_audio_loop& decoded, double start_beat);

/// The beat at which the next loop of a sequential import begins: takes the
/// counter's value and advances it by `beats` rounded up to whole beats.
int take_start_beat(std::atomic<int>& next_beat, double beats);

} // namespace event_surface
