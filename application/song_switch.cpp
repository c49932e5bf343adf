// Replacing the open song by a new one or by one read from its package, with
// the engine off the audio device while the songs change places.
#include "application/app_root.h"

#include "application/application.h"
#include "application/arrangement_access.h"
#include "application/document.h"
#include "application/engine_detachment.h"
#include "application/guarded_task.h"
#include "audio/context.h"
#include "audio/transport.h"
#include "arrangement/arrangement_view.h"
#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/stage.h"

#include <boost/filesystem/operations.hpp>

namespace fs = boost::filesystem;

namespace Application {

namespace {

/// The application's background: 0xff1d232a at 0.85 of its lightness.
kiv::color background_color()
{
    static const kiv::color color = [] {
        const kiv::color base(0xff1d232au);
        return base.with_luminosity(base.luminosity() * 0.85);
    }();
    return color;
}

/// The song's package folder as the command line may name it: the folder
/// itself, or the project file in it.
fs::path package_folder_of(const fs::path& path)
{
    boost::system::error_code error;
    if (fs::is_regular_file(path, error) && path.extension() == ".vyr")
        return fs::absolute(path).parent_path();
    return fs::absolute(path);
}

} // namespace

bool app_root::switch_song_(const std::function<std::shared_ptr<event_surface::arrangement_view>()>& make_view,
                            const std::string& failure)
{
    auto& application = Application::get();
    auto* engine = application.pimpl().engine();
    if (engine == nullptr)
        throw std::runtime_error("The audio engine is not running");
    // A long operation on the open song (an import) stops between two of its
    // steps and ends before the song goes.
    kiv::stop_background_work(*this);
    std::shared_ptr<event_surface::arrangement_view> next;
    {
        const engine_detachment detached(*engine);
        try
        {
            next = make_view();
        }
        catch (const std::exception& error)
        {
            // The song that was open stays, with the engine playing it again.
            next.reset();
            alert_failure_(failure, error);
            return false;
        }
        stage_ptr->clear_color(background_color());
        view_ = next;
        // Told after whatever autosaved: the prompt, the edit or the timer is done first.
        document_of(*next).on_autosave_failed = [this](const std::string& why) {
            post_guarded(*this, [this, why] {
                ask_(autosaveFailedTitle,
                     "The song could not be autosaved (" + why
                         + "). Until an autosave succeeds, a crash would lose the latest changes; saving the song, "
                           "or saving it elsewhere with Save As..., keeps them.",
                     { "OK" });
            });
        };
        content(std::shared_ptr<kiv::node>(next));
        // The steps recorded for the song that went refer to its lanes.
        stage_ptr->clear_undo_history();
        next->init_ui();
        (void)document_of(*next).transport->postCommand(Audio::TransportCommand::Stop);
    }
    stage_ptr->resize_signal();
    return true;
}

void app_root::take_song_as_saved_()
{
    // What the song holds now is its saved state: a new song as made, an
    // opened one as read, under its package's name.
    document_of(*view_).autosave();
    mark_saved_();
}

void app_root::new_song()
{
    const bool switched = switch_song_(
        [this] { return std::make_shared<event_surface::arrangement_view>(*stage_ptr, this); },
        "Unable to make a new song");
    if (!switched)
        return;
    take_song_as_saved_();
    window_title(Document::newSongName);
}

void app_root::open_song(const fs::path& folder)
{
    if (view_ != nullptr)
    {
        const auto& open = document_of(*view_);
        boost::system::error_code error;
        if (!open.is_new() && (open.folder() == folder || fs::equivalent(open.folder(), folder, error)))
            return;
    }
    const bool switched = switch_song_(
        [this, &folder] { return std::make_shared<event_surface::arrangement_view>(*stage_ptr, this, folder); },
        "Unable to open the song");
    if (!switched)
        return;
    auto& song = document_of(*view_);
    song.setName(folder.stem().string());
    take_song_as_saved_();
    stage_ptr->resize_signal();
    window_title(song.name());
}

void app_root::menu_screen_with(const fs::path& song)
{
    if (view_ != nullptr || Application::get().pimpl().engine() == nullptr)
    {
        menu_screen({});
        open_from_command_line(song);
        return;
    }
    // The named song is the first song: making a new one only for it to be
    // replaced would cost the new song's tracks, their plug-ins, an autosave
    // and its teardown before the named song's first frame.
    restore_frame_();
    Application::get().pimpl().scanPlugins();
    const auto folder = package_folder_of(song);
    // Titled while it opens, through a question about a newer autosave too.
    window_title(folder.stem().string());
    open_song(folder);
    // One that could not be opened has been alerted; the main screen gets its new song.
    if (view_ == nullptr)
        menu_screen({});
}

void app_root::open_from_command_line(const fs::path& path)
{
    const auto folder = package_folder_of(path);
    Application::get().pimpl().scanPlugins();
    show_song_changed([this, folder] { open_song(folder); });
}

void app_root::stop_playback_()
{
    if (view_ != nullptr)
        stop_song_playback(*view_);
}

} // namespace Application
