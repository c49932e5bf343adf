#include "arrangement/loops/take_playback.h"

#include <cmath>

namespace event_surface::waveform {

take_playback playback_of(const playback_inputs& in) noexcept
{
    take_playback p;
    if (!(in.take_rate > 0.0) || !(in.song_tempo > 0.0))
        return p;
    const double take_tempo = in.take_tempo > 0.0 ? in.take_tempo : in.song_tempo;
    // The beat/frame conversion of the offset and the body follows the loop's
    // own rule, the speed of the read the record loop's.
    const double beat_tempo = in.adjusted ? take_tempo : in.song_tempo;
    double offset = in.offset;
    if (!in.adjusted && in.play_loop && in.device_rate > 0.0)
        offset = std::trunc(offset * 0.001 * in.device_rate) * (in.song_tempo / 60.0 / in.device_rate);
    const double frames_per_beat_at = 60.0 / beat_tempo * in.take_rate;
    const auto pad = static_cast<double>(in.pad);
    p.pad = pad;
    p.first_frame = pad + offset * frames_per_beat_at;
    p.frames_per_beat = 60.0 / (in.follow ? take_tempo : in.song_tempo) * in.take_rate;
    p.body_end = in.imported ? static_cast<double>(in.frames) - pad
                             : static_cast<double>(std::lround(std::abs(in.record_length) * frames_per_beat_at)) + pad;
    p.looped = in.looped;
    return p;
}

} // namespace event_surface::waveform
