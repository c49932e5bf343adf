#pragma once
// The root node of one open song: it owns the song document, makes the song
// the one the engine plays, composes the song screen (the layers, the
// surface with its lanes, the panels and the track-panel column), routes
// every cable the interface makes or removes, and keeps the routing-aware
// solo. Built by the root view for a new or an opened song; lives until the
// next song replaces it. Main thread only.
#include "arrangement/solo_graph.h"
#include "audio/track.h"
#include "application/document.h"
#include "ui_toolkit/node.h"

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

namespace Application { class Document; }
namespace Audio {
class Cable;
class Terminal;
} // namespace Audio

namespace event_surface {

class surface_node;
class track_node;
class track_panel;

class arrangement_view : public kiv::node
{
public:
    /// The children other operations find by index.
    static constexpr int surface_child = 3;
    static constexpr int panel_column_child = 10;

    /// Takes the song, marks it attached (the engine plays its tracks) and
    /// tells its transport to stop. The view has no children until init_ui.
    arrangement_view(kiv::stage& stage, kiv::node* parent, std::unique_ptr<Application::Document>&& song);
    /// A new song "New Song" on the application's engine. Throws
    /// std::runtime_error when the engine is not running.
    arrangement_view(kiv::stage& stage, kiv::node* parent);
    /// Opens the song package in `folder` and lists it among the recent
    /// songs. What the document's loading throws propagates ("The project
    /// file is corrupted", ...); no view exists then.
    arrangement_view(kiv::stage& stage, kiv::node* parent, const boost::filesystem::path& folder);
    /// Rolls the song's autosave into its backups before the song goes.
    ~arrangement_view() override;

    /// Composes the screen and builds one lane and one panel per track (a new
    /// song first gets its six default tracks), puts the caret at the start,
    /// takes the keyboard focus and makes the song's transport the engine's
    /// current one. Call once, after the root view made the view its content.
    /// Throws std::out_of_range when the built-in "Test Note" is missing.
    void init_ui();

    /// The song's commands: the menus Edit, View, Track, Song and Transport,
    /// built on the first call and copied on every later one.
    std::vector<kiv::menu_item_t> menu() override;

    /// Sizes every track panel 245 points wide and as tall as the window.
    void set_bounds(const kiv::trect<double>& r) noexcept override;

    /// Empties the track-panel column: every lane header shows again and no panel is open.
    void drop_all_track_panels();
    /// One refreshed panel per lane, in lane order; the surface takes the focus.
    void create_all_track_panels();

    /// Makes a cable in the song's mixer (a hardware input cabled to an audio
    /// track the user has not named names the track) and refreshes the
    /// panels of the channels at its ends. No undo, no autosave.
    Audio::Cable* connect_terminals(Audio::Terminal* source, Audio::Terminal* destination, std::string sourceName,
                                    std::string destinationName);
    /// Autosaves, removes the cable from the song's mixer and refreshes the
    /// panels of the tracks at its ends.
    void remove_cable(Audio::Cable& cable);

    /// Adds a track of `type` at the end of the song with its lane and its
    /// panel and default cables; autosaves around it, records no undo.
    track_node& create_track_ui(Audio::Track::Type type);

    /// The lane and panel of a track already in the song, at the end, with the colours recomputed.
    track_node& add_lane(Audio::Track& track) { return add_lane_(track); }

    /// Removes insert `slot` of the track's channel (and the automation that targets it).
    void erase_insert(Audio::Track& track, int slot);
    /// Creates an insert for a plug-in index at `slot` of the track's channel.
    void insert_insert(Audio::Track& track, int slot, int plugin);
    /// Creates an insert for a plug-in index after the channel's last insert.
    void append_insert(Audio::Track& track, int plugin);

    /// Opens the panel of lane `index`, moves the open panel there, or closes
    /// it when it is open already; an index naming no lane does nothing.
    void toggle_track_panel(int index);

    /// Rebuilds the signal flow from the song's mixer.
    void calc_signal_flow() { solo.calc_signal_flow(*document_->mixer); }
    /// Replays the solo toggles and writes every track's solo flag; the argument is not used.
    void recompute_solo_graph(int) { solo.recompute_solo_graph(*document_); }
    /// Replays every solo toggle once more, turning the solos off.
    void unsolo_all() { solo.unsolo_all(*document_); }

    /// Gives every lane's track its colour from the names and the lane order.
    void recompute_colors();

    /// The surface (child 3); init_ui must have run.
    surface_node& surface() const;
    /// The track-panel column (child 10); init_ui must have run.
    kiv::node& panel_column() const;
    /// The panel of a track of the song (column child at the track's index
    /// in the song), or null when the track is not in the song or the column
    /// holds no panel for it.
    track_panel* panel_of(const Audio::Track& track) const;
    /// Refreshes the panel of a track, when it has one.
    void refresh_panel(const Audio::Track& track);

    Application::Document& document() const noexcept { return *document_; }

private:
    std::unique_ptr<Application::Document> document_;

public:
    /// The stage's undo position when the song was loaded or last saved; the
    /// song counts as changed once the stage has moved past it.
    int saved_undo_mark = 0;
    /// The signal-flow closure, its channel numbering and the solo toggles.
    solo_graph solo;
    /// The lane whose track panel is open; -1 when none.
    int open_panel_index = -1;

private:
    void compose_screen_();
    void install_drop_hook_();
    void install_bounds_();
    /// The lanes of the song's tracks, or a new song's default tracks; then
    /// the colours, the height and one autosave.
    void fill_lanes_();
    void build_lanes_of_song_();
    void build_default_tracks_();
    /// The lane and panel of a track already in the song, with the colours and the height fitted.
    track_node& add_lane_(Audio::Track& track);
    void focus_(kiv::node& n);

    /// While init_ui fills the view with its first lanes.
    bool filling_ = false;
};

} // namespace event_surface
