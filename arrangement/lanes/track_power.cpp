#include "arrangement/lanes/track_power.h"

#include "application/document.h"
#include "audio/channel_strip_processor.h"
#include "audio/context.h"
#include "audio/track.h"

namespace event_surface {

track_power read_track_power(const Audio::Track& track)
{
    const Audio::ChannelStripProcessor* strip = track.strip();
    if (strip == nullptr)
        return { false, true };
    const Audio::Track* owner = strip->track.load();
    if (owner == nullptr)
        return { !strip->off.load(), false };
    const Application::Document* song = owner->document();
    if (song == nullptr || !song->attached.load())
        return { false, true };
    if (owner->solo.load())
        return { true, true };
    if (song->engine.sequencer.anySolo.load())
        return { false, true };
    return { !strip->off.load(), false };
}

bool set_track_power(const Audio::Track& track, bool on)
{
    Audio::ChannelStripProcessor* strip = track.strip();
    if (strip == nullptr || read_track_power(track).locked)
        return false;
    strip->off.exchange(!on);
    return true;
}

} // namespace event_surface
