#include "application/arrangement_access.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "audio/transport.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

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
    // The song window has no Play toggle yet: the transport is told directly.
    auto& transport = *view.document().transport;
    if (transport.state.load() != Audio::TransportState::Stopped)
        (void)transport.postCommand(Audio::TransportCommand::Stop);
}

void import_loops(event_surface::arrangement_view& view)
{
    // The surface's import dialog does not exist yet; say so rather than do nothing.
    view.stage_ptr->impl->flash_message("Importing loops is not available yet", kiv::colors::white);
}

void export_selected_loops(event_surface::arrangement_view& view)
{
    view.stage_ptr->impl->flash_message("Exporting loops is not available yet", kiv::colors::white);
}

} // namespace Application
