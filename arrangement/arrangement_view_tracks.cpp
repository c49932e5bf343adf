// The lanes and panels of the song's tracks: those of an opened song as
// they are, the six default tracks of a new song, and a track added later.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/surface/surface_node.h"

#include <vector>

namespace event_surface {

track_node& arrangement_view::add_lane_(Audio::Track& track)
{
    auto& lane = surface().add_child<track_node>(track);
    panel_column().add_child<track_panel>(lane).refresh();
    // While the view is first filled, colours and height follow once, for all lanes.
    if (!filling_)
    {
        recompute_colors();
        surface().adjustSurfaceHeightToFitAllTracksIfNecessary();
    }
    return lane;
}

void arrangement_view::fill_lanes_()
{
    // The song gains nothing worth an autosave until its last lane is built:
    // one autosave at the end stands for one per track (each a synced file,
    // 38 of them a second's wait before a large song's first frame), and the
    // colours, recomputed per lane, would rebuild every panel per lane.
    filling_ = true;
    try
    {
        if (document_->is_new())
            build_default_tracks_();
        else
            build_lanes_of_song_();
    }
    catch (...)
    {
        filling_ = false;
        throw;
    }
    filling_ = false;
    recompute_colors();
    surface().adjustSurfaceHeightToFitAllTracksIfNecessary();
    document_->autosave();
}

void arrangement_view::build_lanes_of_song_()
{
    std::vector<Audio::Track*> tracks;
    {
        std::lock_guard lock(document_->tracks.mutex);
        for (auto& track : document_->tracks)
            tracks.push_back(track.get());
    }
    for (auto* track : tracks)
        add_lane_(*track);
}

track_node& arrangement_view::create_track_ui(Audio::Track::Type type)
{
    if (!filling_)
        document_->autosave();
    auto& track = document_->create_track(type);
    if (!filling_)
        document_->autosave();
    auto& lane = add_lane_(track);
    lane.connect_default_midi_instrument_track_inputs();
    lane.connect_default_audio_output();
    if (!filling_)
        document_->autosave();
    return lane;
}

void arrangement_view::build_default_tracks_()
{
    // The instrument tracks take their names from their first insert.
    const auto instrument = [this] { return &add_lane_(document_->create_track(Audio::Track::instrument)); };

    auto* metronome = instrument();
    metronome->connect_default_audio_output();
    metronome->append_insert(-1);

    struct named_type
    {
        Audio::Track::Type type;
        const char* name;
    };
    for (const auto [type, name] : { named_type { Audio::Track::audio, "Audio Track" },
                                     named_type { Audio::Track::instrument, nullptr },
                                     named_type { Audio::Track::midi, "MIDI Track" },
                                     named_type { Audio::Track::control, "Control Track" },
                                     named_type { Audio::Track::command, "Command Track" } })
    {
        if (type == Audio::Track::instrument)
        {
            auto* testNote = instrument();
            testNote->connect_default_midi_instrument_track_inputs();
            testNote->connect_default_audio_output();
            testNote->add_insert("Test Note");
        }
        else
            create_track_ui(type).name(name, false);
    }
}

} // namespace event_surface
