#include "arrangement/lanes/track_toggles.h"

#include "audio/track.h"
#include "model/loop.h"

namespace event_surface {

namespace {

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

bool loop_track(const Audio::Track& track)
{
    const auto type = track.trackType();
    return type == Audio::Track::audio || type == Audio::Track::instrument || type == Audio::Track::midi;
}

template <class F>
void for_each_record_loop(Audio::Track& track, F&& f)
{
    Score::RegionSequence::Locker locker(track.regions);
    for (const auto& region : locker.elements())
        if (region->regionType() == Score::Region::RecordLoop)
            if (auto* loop = dynamic_cast<Score::Loop*>(region.get()))
                f(*loop);
}

} // namespace

std::string solo_toggle_label(bool soloed, const std::string& track_name)
{
    return (soloed ? "Unsolo Track " : "Solo Track ") + quoted(track_name);
}

std::string power_toggle_label(bool on, const std::string& track_name)
{
    return (on ? "Power off Track: " : "Power on track: ") + quoted(track_name);
}

std::string lock_toggle_label(bool all_locked, const std::string& track_name)
{
    return (all_locked ? "Unlock/Unseal Track " : "Lock/Seal Track ") + quoted(track_name);
}

bool all_record_loops_locked(Audio::Track& track)
{
    if (!loop_track(track))
        return false;
    bool all = true;
    for_each_record_loop(track, [&](Score::Loop& loop) { all = all && loop.locked.load(); });
    return all;
}

void set_record_loops_locked(Audio::Track& track, bool locked)
{
    if (!loop_track(track))
        return;
    for_each_record_loop(track, [&](Score::Loop& loop) { loop.locked.exchange(locked); });
}

} // namespace event_surface
