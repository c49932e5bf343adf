#pragma once
// What the root view reaches in the open song's view: its song, its saved
// undo mark, playback and the surface's import and export. Main thread.
namespace event_surface { class arrangement_view; }

namespace Application {

class Document;

Document& document_of(event_surface::arrangement_view& view);
const Document& document_of(const event_surface::arrangement_view& view);
/// The undo position of the song's last save or load.
int& saved_undo_mark(event_surface::arrangement_view& view);
/// Switches the Play toggle off when it is on, which stops the transport.
void stop_song_playback(event_surface::arrangement_view& view);
/// The surface's loop import (a file dialog) and the export of the selected loops.
void import_loops(event_surface::arrangement_view& view);
void export_selected_loops(event_surface::arrangement_view& view);

} // namespace Application
