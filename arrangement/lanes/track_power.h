#pragma once
// A track's power as the user sees and switches it: its channel strip's
// power, which soloing overrules. Main thread.
namespace Audio {
class Track;
}

namespace event_surface {

struct track_power
{
    /// The strip passes sound.
    bool on = false;
    /// Soloing, a song that no view holds yet or a missing strip decides the
    /// power: switching it changes nothing.
    bool locked = true;
};

/// Without a strip: off and locked. A strip of no track: its own switch.
/// Otherwise, in this order: off while the song has no view, on while the
/// track is soloed, off while another track is soloed (all three locked),
/// else the strip's own switch.
track_power read_track_power(const Audio::Track& track);

/// Sets the strip's switch by one atomic exchange, unless the power is locked; true when it was set.
bool set_track_power(const Audio::Track& track, bool on);

} // namespace event_surface
