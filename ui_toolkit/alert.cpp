#include "ui_toolkit/alert.h"

#include "platform/native_dialogs.h"

namespace kiv {

namespace {

modal_dialog_hooks& installed_hooks()
{
    static modal_dialog_hooks hooks;
    return hooks;
}

void before_modal()
{
    if (installed_hooks().before)
        installed_hooks().before();
}

void after_modal()
{
    if (installed_hooks().after)
        installed_hooks().after();
}

} // namespace

void set_modal_dialog_hooks(modal_dialog_hooks hooks)
{
    installed_hooks() = std::move(hooks);
}

void show_alert(const std::string& title, const std::string& text, alert_style style,
                const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback)
{
    before_modal();
    int index = 0;
    try
    {
        index = platform::run_alert(title, text, int(style), buttons);
    }
    catch (...)
    {
        after_modal();
        throw;
    }
    after_modal();
    callback(first_alert_button + index);
}

void show_alert(stage&, const std::string& title, const std::string& text, alert_style style,
                const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback)
{
    show_alert(title, text, style, buttons, callback);
}

void file_dialog_builder::show()
{
    platform::file_dialog_request request;
    request.save = kind == 0;
    request.name_field_label = name_field_label;
    request.name_field_value = name_field_value;
    request.message = message;
    request.title = title;
    request.prompt = prompt;
    if (!request.save)
    {
        request.multiple = allows_multiple_selection;
        request.directories = can_choose_directories;
        request.create_directories = can_create_directories;
        request.file_types = allowed_file_types;
        request.package_types = package_types;
    }
    request.start_folder = start_folder;
    before_modal();
    platform::show_file_dialog(
        request, [save = request.save, multiple = request.multiple, on_file = on_file, on_files = on_files,
                  on_cancel = on_cancel](bool accepted, const std::vector<std::string>& paths) {
            after_modal();
            if (!accepted)
            {
                if (on_cancel)
                    on_cancel();
                return;
            }
            if (!save && multiple)
            {
                if (on_files)
                    on_files(paths);
            }
            else if (on_file && !paths.empty())
                on_file(paths.front());
        });
}

} // namespace kiv
