#pragma once
// Media that recording and import leave in the user's staging folder until
// their song is saved: save and autosave move the files of their own song
// into its package. A file whose clip belongs to another song, or to no live
// object at all, stays where it is.
namespace Application {

class Document;

/// Moves the staged ".mid" files into the package's "midi" folder and the
/// ".wav" and ".thumb" files into "audio", each under its own name. A file
/// that cannot be moved stays staged; nothing is thrown. Main thread.
void import_staged_media(const Document& song) noexcept;

} // namespace Application
