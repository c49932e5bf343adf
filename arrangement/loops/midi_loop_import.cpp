#include "arrangement/loops/midi_loop_import.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/loop_import_session.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "base/dispatch.h"
#include "model/loop.h"
#include "model/midi_chunks.h"
#include "model/midi_clip.h"
#include "ui_toolkit/background_ops.h"
#include "ui_toolkit/progress_bar.h"

#include <boost/filesystem/operations.hpp>

namespace event_surface {

namespace {

/// Main thread: the surface, while it exists.
surface_node* live_surface(const std::weak_ptr<kiv::node>& weak)
{
    return dynamic_cast<surface_node*>(weak.lock().get());
}

/// Main thread: names the track, gives it "Test Note" and the loop of the clip.
void place_midi_track(track_node& lane, const std::string& name,
                      const std::shared_ptr<Midi::Clip>& clip)
{
    Audio::Track& track = lane.track;
    track.setName(name);
    track.manualName = true;
    track.color.store(kiv::colors::qv_purple.argb());
    lane.add_insert("Test Note");
    auto region = Score::Region::make_region(&track.regions, { 0.0, 4.0 }, Score::Region::RecordLoop, "", 0.0, true,
                                             false, true, 0);
    auto loop = std::static_pointer_cast<Score::Loop>(region);
    loop->locked.store(true);
    const double length = clip->length();
    if (!(length > 0.0))
        return;
    loop->time({ 0.0, length });
    loop->performance(clip);
    loop->setName(clip->name());
    (void)lane.insert(loop);
}

} // namespace

std::string midi_import_track_name(const std::string& path, int track)
{
    return boost::filesystem::path(path).stem().string() + ": " + std::to_string(track + 1);
}

void import_midi_loop(surface_node& surface, const std::string& path, kiv::progress_bar& bar,
                      const std::shared_ptr<loop_import_session>& session)
{
    auto owned = std::make_unique<kiv::details::group_op_t>(&bar);
    kiv::details::group_op_t& group = *owned;
    bar.group.ops.push_back(std::move(owned));
    const loop_import_session::part_guard file_part { session };

    boost::system::error_code error;
    if (path.empty() || !boost::filesystem::is_regular_file(path, error))
    {
        session->failures.add(path, "it is not a readable file");
        return;
    }
    const auto tracks = Midi::read_midi_file_whole_tracks(path);
    Application::Document& song = surface.document();
    song.autosave();
    if (!tracks || tracks->empty())
    {
        session->failures.add(path, tracks ? "it holds no complete MIDI track" : "it cannot be read as a MIDI file");
        return;
    }
    auto* view = surface.view();
    if (view == nullptr)
        return;

    // The workers never wait for the main thread: what they read is handed
    // over through the main queue. They read the song's clip registry, which
    // stays while the import runs: whatever replaces or closes the song stops
    // the import and waits for it first.
    const std::weak_ptr<kiv::node> weakSurface = surface.weak_from_this();
    const Score::ClipRegistry* registry = &song.clipRegistry;
    for (int j = 0; j < int(tracks->size()); ++j)
    {
        // Made with its default cables at once; the worker fills in the rest.
        track_node& lane = view->create_track_ui(Audio::Track::instrument);
        const Application::uuid id = lane.track.id();
        group.add_op([weakSurface, registry, path, j, id, session, stop = bar.stop_flag()](std::atomic<double>& progress) {
            if (stop->load())
                return;
            progress.store(0.1);
            auto clip = std::make_shared<Midi::Clip>(*registry, 0);
            clip->importMidiFileTrack(path, j, progress);
            // The name, the colour and the rest are main-thread state: all of it goes there.
            (void)ns::async_queue(ns::main_queue(), [weakSurface, id, path, j, clip, session] {
                surface_node* s = live_surface(weakSurface);
                track_node* lane = s != nullptr ? s->lane_of(id) : nullptr;
                if (lane == nullptr)
                    return;
                try
                {
                    place_midi_track(*lane, midi_import_track_name(path, j), clip);
                }
                catch (const std::exception& e)
                {
                    session->failures.add(path, "track " + std::to_string(j + 1) + ": " + e.what());
                }
            });
            progress.store(1.0);
        });
    }
    session->expect(1);
    group.final_op = std::make_unique<kiv::details::single_op_t>(&bar, [weakSurface, session](std::atomic<double>& progress) {
        // Ends the part after handing this over: the alert comes after it, as
        // this comes after every track's placing, all through the main queue.
        const loop_import_session::part_guard guard { session };
        (void)ns::async_queue(ns::main_queue(), [weakSurface] {
            surface_node* s = live_surface(weakSurface);
            if (s == nullptr)
                return;
            s->adjustSurfaceHeightToFitAllTracksIfNecessary();
            s->update_grid();
            if (auto* v = s->view())
                v->recompute_colors();
            const auto& transport = *s->document().transport;
            double beat = s->caret_beat();
            if (transport.state.load() != Audio::TransportState::Stopped)
                beat = transport.positionInBeats();
            s->caret(int(s->lanes().size()) - 1, beat);
        });
        progress.store(1.0);
    });
}

} // namespace event_surface
