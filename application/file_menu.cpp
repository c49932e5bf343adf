// The File menu and its commands: New, Open..., the recent songs, Save,
// Save As..., Import... and Export Selected....
#include "application/app_root.h"

#include "application/application.h"
#include "application/arrangement_access.h"
#include "application/document.h"
#include "application/guarded_task.h"
#include "application/song_package.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/stage.h"

#include <boost/filesystem/operations.hpp>

#include <iostream>

namespace fs = boost::filesystem;

namespace Application {

namespace {

constexpr const char* songExtension = ".vyr";

kiv::menu_icon_t songIcon(kiv::stage& stage)
{
    try
    {
        return stage.named_image("vantor-doc-icon_16x16");
    }
    catch (const std::out_of_range&)
    {
        return {};
    }
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string song_package_path(const std::string& chosen)
{
    return endsWith(chosen, songExtension) ? chosen : chosen + songExtension;
}

kiv::menu_item_t app_root::make_file_menu()
{
    const bool songOpen = view_ != nullptr;
    std::vector<kiv::menu_item_t> recent;
    for (const auto& [when, folder] : Application::get().pimpl().mru_songs())
        recent.emplace_back(folder.stem().string(), "", songIcon(*stage_ptr),
                            kiv::plain_action([this, folder = folder] { recent_command_(folder); }));
    recent.push_back(kiv::menu_separator);
    recent.emplace_back("Clear", "", kiv::menu_icon_t {}, kiv::plain_action([this] {
                            Application::get().pimpl().clear_mru_songs();
                            update_system_menu();
                        }));
    std::vector<kiv::menu_item_t> items;
    items.emplace_back("New", "<cmd>+n", kiv::menu_icon_t {}, kiv::plain_action([this] { new_command_(); }));
    items.emplace_back("Open...", "<cmd>+o", kiv::menu_icon_t {}, kiv::plain_action([this] { open_command_(); }));
    items.emplace_back("Open recent", std::move(recent));
    items.push_back(kiv::menu_separator);
    items.emplace_back("Save", "<cmd>+s", kiv::menu_icon_t {}, kiv::plain_action([this] { save_command_(); }), songOpen);
    items.emplace_back("Save As...", "<cmd>+<shift>+s", kiv::menu_icon_t {}, kiv::plain_action([this] {
                           if (view_ != nullptr)
                               save_as_dialog_("Save", [] {});
                       }),
                       songOpen);
    items.push_back(kiv::menu_separator);
    items.emplace_back("Import...", "", kiv::menu_icon_t {}, kiv::plain_action([this] {
                           if (view_ != nullptr)
                               import_loops(*view_);
                       }),
                       songOpen);
    items.emplace_back("Export Selected...", "", kiv::menu_icon_t {}, kiv::plain_action([this] {
                           if (view_ != nullptr)
                               export_selected_loops(*view_);
                       }),
                       songOpen);
    return kiv::menu_item_t("File", std::move(items));
}

void app_root::new_command_()
{
    stop_playback_();
    post_guarded(*this, [this] { show_song_changed([this] { new_song(); }); });
}

void app_root::open_command_()
{
    stop_playback_();
    hide_editors_();
    post_guarded(*this, [this] { open_dialog_(); });
}

void app_root::open_dialog_()
{
    reset_keyboard_state_();
    kiv::file_dialog_builder dialog(*stage_ptr, 1);
    dialog.message = "Open Song";
    dialog.prompt = "Open";
    dialog.name_field_label = "Song";
    dialog.name_field_value = "Song";
    dialog.allowed_file_types = { "vyr" };
    // A package is one item: entering it chooses the song.
    dialog.package_types = { "vyr" };
    dialog.allows_multiple_selection = false;
    dialog.can_choose_directories = false;
    dialog.can_create_directories = false;
    const std::weak_ptr<kiv::node> alive = weak_from_this();
    dialog.on_file = [this, alive](std::string chosen) {
        if (alive.expired())
            return;
        // The package itself, or the project file picked inside it.
        fs::path folder(chosen);
        if (!fs::is_directory(folder))
            folder = folder.parent_path();
        show_song_changed([this, folder] {
            open_song(folder);
            show_editors_();
        });
    };
    dialog.on_cancel = [this, alive] {
        if (!alive.expired())
            show_editors_();
    };
    show_dialog_(dialog);
}

void app_root::recent_command_(const fs::path& folder)
{
    post_guarded(*this, [this, folder] {
        stop_playback_();
        hide_editors_();
        if (song_package::entry_exists(folder))
        {
            show_song_changed([this, folder] {
                open_song(folder);
                show_editors_();
            });
            return;
        }
        Application::get().pimpl().remove_mru_song(folder);
        open_dialog_();
    });
}

bool app_root::save_command_()
{
    if (view_ == nullptr)
        return false;
    auto& song = document_of(*view_);
    if (song.is_new())
    {
        save_as_dialog_("Save", [] {});
        return false;
    }
    try
    {
        song.save();
    }
    catch (const std::exception& error)
    {
        alert_failure_("Unable to save the song", error);
        return false;
    }
    mark_saved_();
    return true;
}

void app_root::save_as_dialog_(const std::string& prompt, std::function<void()> saved)
{
    if (view_ == nullptr)
        return;
    hide_editors_();
    reset_keyboard_state_();
    const auto& song = document_of(*view_);
    kiv::file_dialog_builder dialog(*stage_ptr, 0);
    dialog.name_field_label = "Save";
    dialog.name_field_value = song.name();
    dialog.message = "Save \"" + song.name() + "\"";
    dialog.prompt = prompt;
    // The dialog keeps the song it was opened for: a dialog answered after
    // the song was replaced saves nothing.
    const std::weak_ptr<event_surface::arrangement_view> forView = view_;
    const std::weak_ptr<kiv::node> alive = weak_from_this();
    saveDialogOpen_ = true;
    dialog.on_file = [this, alive, forView, saved = std::move(saved)](std::string chosen) {
        if (alive.expired())
            return;
        saveDialogOpen_ = false;
        const bool done = forView.lock() == view_ && save_as_(chosen);
        show_editors_();
        if (done)
            saved();
    };
    dialog.on_cancel = [this, alive] {
        if (alive.expired())
            return;
        saveDialogOpen_ = false;
        show_editors_();
    };
    show_dialog_(dialog);
}

bool app_root::save_as_(const std::string& chosen)
{
    const fs::path folder(song_package_path(chosen));
    // The dialog asked about the name as typed; the package is this one.
    if (folder.string() != chosen && song_package::entry_exists(folder))
    {
        const auto answer = ask_("Replace Song",
                                 "\"" + folder.filename().string() + "\" already exists in \""
                                     + folder.parent_path().string() + "\". Do you want to replace it?",
                                 { "Replace", "Cancel" });
        if (answer != kiv::first_alert_button)
            return false;
    }
    auto& song = document_of(*view_);
    try
    {
        song.saveAs(song.name(), folder);
    }
    catch (const std::exception& error)
    {
        alert_failure_("Unable to save the song", error);
        return false;
    }
    mark_saved_();
    // The name as the user typed it, not the package's: "Take.2" is titled
    // "Take", though its package is "Take.2.vyr".
    window_title(fs::path(chosen).stem().string());
    return true;
}

} // namespace Application
