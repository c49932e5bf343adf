#pragma once
// Whether a track is fed only by other tracks (Track::derived) depends on the
// cables at its channel's input, the terminals and the channel the track is
// linked to. The device callback needs the answer for every track in every
// block; walking those objects costs a cache miss or more per step, so it
// walks again only after one of them changed. A process-wide count: a change
// in one song makes every song's tracks ask again, which is only slower.
#include <cstdint>

namespace Audio {

/// Any thread, after the change: a cable end linked or unlinked, a cable
/// destroyed, a terminal added to a bay or destroyed, a track's channel set or gone.
void feeds_changed() noexcept;

/// Any thread. Read before asking the tracks: a change during the walk leaves
/// a newer count behind, so the next block asks again.
std::uint64_t feeds_version() noexcept;

} // namespace Audio
