#include "arrangement/arrangement_view.h"

#include "application/application.h"
#include "application/document.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/surface/surface_node.h"
#include "arrangement/track_colors.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/connect_terminals.h"
#include "audio/context.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/transport.h"
#include "ui_toolkit/stage.h"

#include <stdexcept>

namespace event_surface {

namespace {

std::unique_ptr<Application::Document> new_song_document()
{
    auto& application = Application::Application::get();
    auto* engine = application.pimpl().engine();
    auto* patchbay = application.pimpl().patchbay();
    if (engine == nullptr || patchbay == nullptr)
        throw std::runtime_error("The audio engine is not running");
    return std::make_unique<Application::Document>(Application::Object::genRandomId(),
                                                   Application::Document::newSongName, &application, *engine,
                                                   *patchbay);
}

std::unique_ptr<Application::Document> opened_song_document(const boost::filesystem::path& folder)
{
    auto& application = Application::Application::get();
    auto* engine = application.pimpl().engine();
    auto* patchbay = application.pimpl().patchbay();
    if (engine == nullptr || patchbay == nullptr)
        throw std::runtime_error("The audio engine is not running");
    return std::make_unique<Application::Document>(application, *engine, *patchbay, folder);
}

/// The track whose channel owns the terminal, or null (a patch-bay end, or no end).
Audio::Track* track_at(const Audio::Terminal* end)
{
    if (end == nullptr)
        return nullptr;
    auto* channel = dynamic_cast<Audio::Channel*>(end->owner());
    return channel != nullptr ? channel->track.load() : nullptr;
}

/// The view whose cable hooks the patch bay holds now.
const arrangement_view* hooked_view = nullptr;

} // namespace

arrangement_view::arrangement_view(kiv::stage& stage, kiv::node* parent,
                                   std::unique_ptr<Application::Document>&& song)
    : kiv::node(stage, parent), document_(std::move(song))
{
    if (document_ == nullptr)
        throw std::invalid_argument("An arrangement view needs a song");
    document_->attached.exchange(true);
    // The ring has room for many commands; a full ring means the audio
    // thread is not draining it, and a transport that never runs is stopped.
    (void)document_->transport->postCommand(Audio::TransportCommand::Stop);
}

arrangement_view::arrangement_view(kiv::stage& stage, kiv::node* parent)
    : arrangement_view(stage, parent, new_song_document())
{
}

arrangement_view::arrangement_view(kiv::stage& stage, kiv::node* parent, const boost::filesystem::path& folder)
    : arrangement_view(stage, parent, opened_song_document(folder))
{
    Application::Application::get().pimpl().add_mru_song(*document_);
}

arrangement_view::~arrangement_view()
{
    document_->roll_back_autosave();
    if (hooked_view == this)
    {
        document_->patchbay.songHooks = {};
        hooked_view = nullptr;
    }
    // The lanes and panels refer to the song's tracks: they go before the song.
    while (!children.empty())
        kiv::node::remove_child(children.back().get());
}

void arrangement_view::init_ui()
{
    interactive_flag = true;
    install_drop_hook_();
    compose_screen_();
    fill_lanes_();
    surface().update_grid();
    surface().caret(0, 0.0);
    install_bounds_();
    saved_undo_mark = stage_ptr->undo_position();
    focus_(*this);
    auto& engine = document_->engine;
    engine.transportHost.currentTransport().exchange(document_->transport.get());
    Audio::Transport::playHead.owner.exchange(document_->transport.get());

    // The patch bay rebuilds the song's routing after a device change through this view.
    auto& hooks = document_->patchbay.songHooks;
    hooks.connectTerminals = [this](Audio::Mixer&, Audio::Terminal* source, Audio::Terminal* destination,
                                    std::string sourceName, std::string destinationName) {
        return connect_terminals(source, destination, std::move(sourceName), std::move(destinationName));
    };
    hooks.removeCable = [this](Audio::Mixer&, Audio::Cable& cable) { remove_cable(cable); };
    hooks.refreshPanels = [this] {
        drop_all_track_panels();
        create_all_track_panels();
    };
    hooked_view = this;
}

void arrangement_view::set_bounds(const kiv::trect<double>& r) noexcept
{
    kiv::node::set_bounds(r);
    if (static_cast<int>(children.size()) <= panel_column_child)
        return;
    const double height = stage_ptr != nullptr ? stage_ptr->window_content_size().h : 0.0;
    for (auto& panel : panel_column().children)
        panel->set_bounds({ 0, 0, 245, height });
}

surface_node& arrangement_view::surface() const
{
    return dynamic_cast<surface_node&>(*children.at(surface_child));
}

kiv::node& arrangement_view::panel_column() const
{
    return *children.at(panel_column_child);
}

void arrangement_view::drop_all_track_panels()
{
    for (auto* lane : surface().lanes())
    {
        lane->header().visible = true;
        lane->header().interactive_flag = true;
    }
    open_panel_index = -1;
    auto& column = panel_column();
    while (!column.children.empty())
        column.remove_child(column.children.back().get());
}

void arrangement_view::create_all_track_panels()
{
    for (auto* lane : surface().lanes())
        panel_column().add_child<track_panel>(*lane).refresh();
    focus_(surface());
}

track_panel* arrangement_view::panel_of(const Audio::Track& track) const
{
    std::size_t index = 0;
    {
        std::lock_guard lock(document_->tracks.mutex);
        const auto& tracks = document_->tracks;
        while (index < tracks.size() && tracks[index].id() != track.id())
            ++index;
        if (index == tracks.size())
            return nullptr;
    }
    const auto& column = panel_column().children;
    if (index >= column.size())
        return nullptr;
    return &dynamic_cast<track_panel&>(*column[index]);
}

void arrangement_view::refresh_panel(const Audio::Track& track)
{
    if (auto* panel = panel_of(track))
        panel->refresh();
}

Audio::Cable* arrangement_view::connect_terminals(Audio::Terminal* source, Audio::Terminal* destination,
                                                  std::string sourceName, std::string destinationName)
{
    Audio::Cable* cable = Audio::connect_terminals(*document_->mixer, source, destination, std::move(sourceName),
                                                   std::move(destinationName));
    if (auto* track = track_at(cable->source))
        refresh_panel(*track);
    if (auto* track = track_at(cable->destination))
        refresh_panel(*track);
    return cable;
}

void arrangement_view::remove_cable(Audio::Cable& cable)
{
    document_->autosave();
    Audio::Track* source = track_at(cable.source);
    Audio::Track* destination = track_at(cable.destination);
    document_->mixer->disconnect(&cable);
    if (source != nullptr)
        refresh_panel(*source);
    if (destination != nullptr)
        refresh_panel(*destination);
}

void arrangement_view::recompute_colors()
{
    // Panels take their fill and their strip's colours from the track when they are
    // built, so a changed colour rebuilds them too.
    if (recompute_track_colors(*document_, surface().lane_tracks()))
        for (auto* lane : surface().lanes())
        {
            lane->on_color_changed();
            refresh_panel(lane->track);
        }
}

void arrangement_view::focus_(kiv::node& n)
{
    if (n.visible && n.interactive() && stage_ptr->focus_node() != &n)
        stage_ptr->focus(n);
}

} // namespace event_surface
