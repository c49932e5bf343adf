#pragma once
// The notes of a MIDI loop as filled rectangles: the pitch range of the
// loop's notes fitted to its height, time by beats as the looper plays the
// take (from the offset, repeating every record-loop length). Pure geometry;
// any thread.
#include "model/midi_clip.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/render_pass.h"

#include <cstddef>

namespace event_surface::loop_notes {

/// A loop shows at least this many semitones, so that a few notes do not fill it.
inline constexpr int min_pitch_span = 12;

/// Passes of the record loop drawn at most, however short it is.
inline constexpr int max_repeats = 4096;

/// The lowest and highest pitch with notes; {128, -1} without notes.
std::pair<int, int> pitch_range(const Midi::Clip::NotesByPitch& notes) noexcept;

struct placement
{
    /// The window rectangle the notes fill.
    kiv::trect<double> area;
    /// Window points per beat, and the loop's length in beats.
    double points_per_beat = 0.0;
    double loop_beats = 0.0;
    /// Where in the take the loop starts, and the length after which it repeats, in beats.
    double offset = 0.0;
    double period = 0.0;
    /// Beats of the loop to draw (the part on screen).
    double from = 0.0, to = 0.0;
};

/// Appends one rectangle per note and repeat inside [from, to), at most `limit` in all.
void note_rects(const Midi::Clip::NotesByPitch& notes, const placement& where, kiv::color color,
                kiv::render::arena_vector<kiv::render::op::fill_rect>& out, std::size_t limit);

} // namespace event_surface::loop_notes
