#pragma once
// The looper's table of sounding notes: a note held by several sources at
// once (live keys, tracks cabled in, takes being played) is started once and
// ended once, when its last source lets go.
#include "audio/midi_event.h"

#include <array>
#include <cstddef>
#include <memory>
#include <variant>

namespace Score { class Region; class Clip; }

namespace Midi {

/// A note a take being played holds until the beat clock reaches `end`.
struct playback_pressed_note
{
    std::weak_ptr<Score::Region> loop;
    std::weak_ptr<Score::Clip> take;
    double end = 0.0;
};

using NoteSource = std::variant<input_address_t, playback_pressed_note>;

struct HeldNote
{
    /// Sources kept per note; a note held by more at once keeps its first ones.
    static constexpr std::size_t maxSources = 8;

    int note = 0;
    int channel = 0;
    std::array<NoteSource, maxSources> sources;
    std::size_t count = 0;

    void add(const NoteSource& source) noexcept
    {
        if (count < maxSources)
            sources[count++] = source;
    }
    /// Removes the sources `release` answers true for, keeping the order of the rest.
    template <class F>
    void remove_if(F&& release)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (!release(sources[i]))
            {
                if (kept != i)
                    sources[kept] = std::move(sources[i]);
                ++kept;
            }
        for (std::size_t i = kept; i < count; ++i)
            sources[i] = NoteSource {};
        count = kept;
    }
};

} // namespace Midi
