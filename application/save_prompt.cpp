// The question every command asks before it replaces or leaves a changed
// song: save it, leave it, or stay.
#include "application/app_root.h"

#include "application/arrangement_access.h"
#include "application/document.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/stage.h"

namespace Application {

bool app_root::song_changed()
{
    if (view_ == nullptr)
        return false;
    auto& song = document_of(*view_);
    // The autosave keeps the changes whatever the answer, and tells whether
    // there are any; one that fails cannot tell, so the user is asked.
    const bool autosaved = song.autosave();
    return !autosaved || song.differs_from_saved()
           || stage_ptr->changed_since(saved_undo_mark(*view_));
}

void app_root::mark_saved_()
{
    if (view_ == nullptr)
        return;
    saved_undo_mark(*view_) = stage_ptr->undo_position();
    document_of(*view_).mark_unchanged();
}

bool app_root::show_song_changed(std::function<void()> continuation, const std::string& save_button)
{
    if (!continuation)
        throw std::bad_function_call();
    if (saveDialogOpen_)
        return false; // the dialog that is open decides first
    hide_editors_();
    if (!song_changed())
    {
        show_editors_();
        continuation();
        return true;
    }
    const auto& song = document_of(*view_);
    const auto answer = ask_("Song Changed", "Song \"" + song.real_name() + "\" has changed. Would you like to save it?",
                             { "Yes", "No", "Cancel" });
    if (answer == kiv::first_alert_button + 1)
    {
        continuation();
        show_editors_();
        return true;
    }
    if (answer != kiv::first_alert_button)
    {
        show_editors_();
        return false;
    }
    if (song.is_new())
    {
        save_as_dialog_(save_button, std::move(continuation));
        return true;
    }
    const bool saved = save_command_();
    show_editors_();
    if (!saved)
        return false; // the failure has been shown; the song stays open
    continuation();
    return true;
}

} // namespace Application
