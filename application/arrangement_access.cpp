#include "application/arrangement_access.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/surface/surface_node.h"
#include "audio/transport.h"
#include "ui_toolkit/image_button.h"

namespace Application {

Document& document_of(event_surface::arrangement_view& view)
{
    return view.document();
}

const Document& document_of(const event_surface::arrangement_view& view)
{
    return view.document();
}

int& saved_undo_mark(event_surface::arrangement_view& view)
{
    return view.saved_undo_mark;
}

void stop_song_playback(event_surface::arrangement_view& view)
{
    // As the user's click on Play does: its handler stops the transport, puts
    // Record out and gives the widgets locked while recording back.
    auto* play = view.surface().transport_ui().play;
    if (play != nullptr && play->active())
    {
        play->active(false);
        return;
    }
    auto& transport = *view.document().transport;
    if (transport.state.load() != Audio::TransportState::Stopped)
        (void)transport.postCommand(Audio::TransportCommand::Stop);
}

void import_loops(event_surface::arrangement_view& view)
{
    view.surface().onImportLoops();
}

void export_selected_loops(event_surface::arrangement_view& view)
{
    view.surface().onExportSelectedLoops();
}

} // namespace Application
