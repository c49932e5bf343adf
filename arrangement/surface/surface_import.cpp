// Loop import on the surface: sorting the chosen or dropped files, the
// progress overlay, the audio tracks and their loops, the MIDI files' tracks,
// and one alert naming every file that could not be imported. Results are
// held by track id: a track deleted (or a song closed) before its loop
// arrives only drops that loop.
#include "arrangement/surface/surface_node.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loops/audio_loop_import.h"
#include "arrangement/loops/midi_loop_import.h"
#include "arrangement/modal_progress_overlay.h"
#include "arrangement/surface/import_sniff.h"
#include "arrangement/surface/loop_import_session.h"
#include "arrangement/user_questions.h"
#include "audio/track.h"
#include "base/dispatch.h"
#include "model/audio_clip.h"
#include "model/audio_file_decoder.h"
#include "model/loop.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_node.h"

#include <optional>
#include <vector>

namespace event_surface {

namespace {

constexpr const char* audio_track_name = "audio import";

double beats_per_bar(const Application::Document& song)
{
    const int numerator = song.numerator.load();
    const int denominator = song.denominator.load();
    return numerator > 0 && denominator > 0 ? numerator * 4.0 / denominator : 4.0;
}

/// What a worker needs to hand an audio track's loops to the main thread.
struct audio_target
{
    std::weak_ptr<kiv::node> surface;
    Application::uuid track;
};

/// Main thread: the surface, while it exists.
surface_node* live_surface(const std::weak_ptr<kiv::node>& weak)
{
    return dynamic_cast<surface_node*>(weak.lock().get());
}

/// Main thread: a new audio track named "audio import" through its header, as if typed.
Application::uuid make_audio_import_track(surface_node& surface)
{
    track_node& lane = surface.view()->create_track_ui(Audio::Track::audio);
    lane.name_field().text(audio_track_name, true);
    return lane.track.id();
}

/// Main thread: removes an audio import track that got no loop.
void drop_if_empty(const audio_target& target)
{
    surface_node* surface = live_surface(target.surface);
    track_node* lane = surface != nullptr ? surface->lane_of(target.track) : nullptr;
    if (lane == nullptr)
        return;
    {
        Score::RegionSequence::Locker locker(lane->track.regions);
        if (!locker.elements().empty())
            return;
    }
    surface->delete_track(*lane);
}

/// The share of the audio operation's progress that file `i` of `count` moves
/// across while it decodes: the second half of the bar, split evenly.
Score::ProgressShare file_share(std::atomic<double>& progress, int i, int count)
{
    return { &progress, 0.5 + 0.5 * i / count, 0.5 / count };
}

/// Worker: decodes one file, moving its share of the progress, and hands its
/// loop to the main thread without waiting; false when it failed.
bool import_audio_file(const Score::ClipRegistry& registry, double bar, const audio_target& target,
                       const std::string& path, std::atomic<int>* next_beat, loop_import_session& session,
                       const Score::ProgressShare& progress)
{
    std::optional<decoded_audio_loop> decoded;
    try
    {
        decoded = decode_audio_loop(registry, path, bar, progress);
    }
    catch (const std::exception& e)
    {
        session.failures.add(path, reason_from_message(e.what(), path));
        return false;
    }
    const double start = next_beat != nullptr ? take_start_beat(*next_beat, decoded->fit.beats) : 0.0;
    (void)ns::async_queue(ns::main_queue(), [target, loop = std::move(*decoded), start] {
        surface_node* surface = live_surface(target.surface);
        track_node* lane = surface != nullptr ? surface->lane_of(target.track) : nullptr;
        if (lane == nullptr)
            return;
        (void)lane->insert(make_imported_loop(&lane->track.regions, loop, start));
        surface->update_grid();
    });
    return true;
}

} // namespace

void surface_node::onImportLoops()
{
    forget_keys_before_panel(*stage_ptr);
    kiv::file_dialog_builder panel(*stage_ptr, 1);
    panel.title = "Import Loops";
    panel.prompt = "Import";
    panel.message = "Import From:";
    // The chooser also takes ".mid" wherever "midi" is offered, in any letter case.
    panel.allowed_file_types = { "wav", "flac", "ogg", "mp3", "midi" };
    panel.allows_multiple_selection = true;
    const std::weak_ptr<kiv::node> self = weak_from_this();
    panel.on_files = [self](std::vector<std::string> paths) {
        if (surface_node* surface = live_surface(self); surface != nullptr && !paths.empty())
            surface->importLoops(std::move(paths), false);
    };
    panel.show();
}

kiv::progress_bar* surface_node::importLoops(std::vector<std::string> paths, bool one_track)
{
    auto sorted = sort_import_paths(paths);
    if (sorted.midi.empty() && sorted.audio.empty())
    {
        show_import_failures(*stage_ptr, sorted.failed);
        return nullptr;
    }
    auto* view = this->view();
    if (view == nullptr)
        return nullptr;
    kiv::progress_bar& bar = create_modal_progress_bar(*stage_ptr->root(), "Importing media...");
    auto session = std::make_shared<loop_import_session>(*stage_ptr);
    session->failures.add(sorted.failed);
    session->expect(int(sorted.midi.size()) + (sorted.audio.empty() ? 0 : 1));

    for (const auto& path : sorted.midi)
        import_midi_loop(*this, path, bar, session);

    if (!sorted.audio.empty())
    {
        // The worker never waits for the main thread: the tracks are made here,
        // and it hands each loop over without waiting. It reads the song's clip
        // registry, which stays while the import runs: whatever replaces or
        // closes the song stops the import and waits for it first.
        const std::weak_ptr<kiv::node> self = weak_from_this();
        const Score::ClipRegistry* registry = &document_.clipRegistry;
        const double bar_beats = beats_per_bar(document_);
        const int count = int(sorted.audio.size());
        std::vector<audio_target> targets;
        if (one_track)
            targets.push_back({ self, make_audio_import_track(*this) });
        else
            for (int i = 0; i < count; ++i)
                targets.push_back({ self, make_audio_import_track(*this) });
        bar.add_op([session, targets, registry, bar_beats, files = sorted.audio, count, one_track,
                    stop = bar.stop_flag()](std::atomic<double>& progress) {
            const loop_import_session::part_guard guard { session };
            progress.store(0.5);
            std::atomic<int> next_beat { 0 };
            std::vector<bool> placed(targets.size(), false);
            // Between files the import may be told to stop: the files not begun are left out.
            for (int i = 0; i < count && !stop->load(); ++i)
            {
                const std::size_t t = one_track ? 0 : std::size_t(i);
                if (import_audio_file(*registry, bar_beats, targets[t], files[std::size_t(i)],
                                      one_track ? &next_beat : nullptr, *session, file_share(progress, i, count)))
                    placed[t] = true;
                progress.store(0.5 + 0.5 * (i + 1) / count); // also past a file that failed
            }
            for (std::size_t t = 0; t < targets.size(); ++t)
                if (!placed[t])
                    (void)ns::async_queue(ns::main_queue(), [target = targets[t]] { drop_if_empty(target); });
        });
    }
    bar.start();
    return &bar;
}

} // namespace event_surface
