#include "arrangement/loops/audio_loop_import.h"

#include "model/audio_clip.h"
#include "model/clip_registry.h"
#include "model/loop.h"
#include "model/stereo_buffer.h"

#include <cmath>

namespace event_surface {

decoded_audio_loop decode_audio_loop(const Score::ClipRegistry& registry, const std::string& path,
                                     double beats_per_bar, const Score::ProgressShare& progress)
{
    auto clip = std::make_shared<Audio::Clip>(registry, 0);
    clip->importFile(path, progress);
    const int frames = clip->frames();
    if (frames <= 0 || clip->buffer == nullptr || !(clip->sample_rate > 0.0))
        throw Audio::ClipReadException("Unable to read audio file: " + path + ": it holds no audio");
    const double seconds = frames / clip->sample_rate;
    const auto tempo = estimate_tempo(*clip->buffer, frames, clip->sample_rate);
    decoded_audio_loop decoded { std::move(clip), fit_loop_to_bars(seconds, tempo, beats_per_bar) };
    decoded.clip->tempo = decoded.fit.tempo;
    // A compressed file's frame count is an estimate: its decoding may end short of 1.
    progress.report(1.0);
    return decoded;
}

std::shared_ptr<Score::Loop> make_imported_loop(Score::RegionSequence* regions, const decoded_audio_loop& decoded,
                                                double start_beat)
{
    // Named at construction: the lane's placing makes the name unique on the main thread.
    auto loop = std::make_shared<Score::Loop>(Application::Object::genRandomId(), decoded.clip->name(), regions,
                                              qv::interval<double> { start_beat, start_beat + decoded.fit.beats },
                                              Score::Region::PlayLoop, "", 0.0, true, false, true, 0);
    loop->performance(decoded.clip);
    return loop;
}

int take_start_beat(std::atomic<int>& next_beat, double beats)
{
    const double whole = std::ceil(std::max(0.0, beats));
    return next_beat.fetch_add(static_cast<int>(std::min(whole, 1e9)));
}

} // namespace event_surface
