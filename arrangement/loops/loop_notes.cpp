#include "arrangement/loops/loop_notes.h"

#include <algorithm>
#include <cmath>

namespace event_surface::loop_notes {

std::pair<int, int> pitch_range(const Midi::Clip::NotesByPitch& notes) noexcept
{
    int low = 128, high = -1;
    for (int pitch = 0; pitch < 128; ++pitch)
        if (!notes[static_cast<std::size_t>(pitch)].empty())
        {
            low = std::min(low, pitch);
            high = pitch;
        }
    return { low, high };
}

void note_rects(const Midi::Clip::NotesByPitch& notes, const placement& where, kiv::color color,
                kiv::render::arena_vector<kiv::render::op::fill_rect>& out, std::size_t limit)
{
    auto [low, high] = pitch_range(notes);
    const double period = where.period;
    if (high < low || !(period > 0.0) || !(where.points_per_beat > 0.0) || !(where.area.h > 0.0))
        return;
    if (high - low + 1 < min_pitch_span)
    {
        const int grow = min_pitch_span - (high - low + 1);
        low -= grow / 2;
        high += grow - grow / 2;
    }
    const double row = where.area.h / (high - low + 1);
    // A hairline between neighbouring pitches once rows are tall enough to spare it.
    const double height = row > 3.0 ? row - 1.0 : std::max(row, 1.0);
    const double from = std::max(where.from, 0.0);
    const double to = std::min(where.to, where.loop_beats);
    if (!(to > from))
        return;
    double shift = std::fmod(where.offset, period);
    if (shift < 0.0)
        shift += period;
    // Repeat k plays take beats [0, period) at loop beats [k period - shift, (k + 1) period - shift).
    // A record loop far shorter than the part on screen is drawn for its
    // first max_repeats passes only, so that no frame hangs on it.
    const double first = std::max(0.0, std::floor((from + shift) / period));
    std::size_t made = 0;
    for (int pass = 0; pass < max_repeats && (first + pass) * period - shift < to; ++pass)
    {
        const double base = (first + pass) * period - shift;
        for (int pitch = std::max(low, 0); pitch <= std::min(high, 127); ++pitch)
        {
            const double y = where.area.y + (high - pitch) * row;
            for (const auto& note : notes[static_cast<std::size_t>(pitch)])
            {
                if (note.start >= period)
                    break;
                const double b0 = std::max(base + note.start, from);
                const double b1 = std::min(base + std::min(note.end, period), to);
                if (!(b1 > b0))
                    continue;
                if (made++ == limit)
                    return;
                // At least a point wide, so short notes show when zoomed out.
                const double w = std::max((b1 - b0) * where.points_per_beat, 1.0);
                out.push_back({ float(where.area.x + b0 * where.points_per_beat), float(y), float(w), float(height), color });
            }
        }
    }
}

} // namespace event_surface::loop_notes
