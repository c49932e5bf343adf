#include "views/plugin_preferences.h"

#include "application/application.h"
#include "audio/context.h"
#include "audio/plugin_scan_lists.h"
#include "audio/plugin_scanning.h"
#include "base/dispatch.h"
#include "model/settings_keys.h"
#include "ui_toolkit/alert.h"
#include "ui_toolkit/flow_layout.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "views/plugin_row.h"
#include "views/preference_button.h"
#include "views/section.h"
#include "views/view_colors.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>

namespace views {

namespace {

constexpr kiv::color selected_fill = kiv::colors::vantor_blue.with_alpha(0x99);
constexpr kiv::color hover_fill = kiv::colors::vantor_blue.with_alpha(0x1a);

Application::Application::PImpl& app()
{
    return Application::Application::get().pimpl();
}

std::string one_line_document(const juce::XmlElement& xml)
{
    return xml.toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
}

kiv::text_button& add_button(kiv::flow_layout& row, double min_width, double max_width)
{
    auto& button = row.add_child<kiv::text_button>();
    dress_preference_button(button);
    button.min_size = kiv::tsize<double> { min_width, 25 };
    button.max_size = kiv::tsize<double> { max_width, 25 };
    return button;
}

template <class Row>
kiv::list_box<Row>& add_list(kiv::vbox& body)
{
    auto& list = body.add<kiv::list_box<Row>>({ 400, 25 });
    list.border_width = 1;
    list.border_color = tc;
    list.corner_radius = 5;
    // The lists never scroll: they grow with their rows inside the tab's own scroll area.
    auto& scroller = list.scroller();
    scroller.enable_vertical(false);
    scroller.enable_horizontal(false);
    scroller.capture_scroll = false;
    return list;
}

} // namespace

std::vector<std::pair<juce::PluginDescription, int>> listed_plugins(const juce::KnownPluginList& known)
{
    std::vector<std::pair<juce::PluginDescription, int>> listed;
    const auto types = known.getTypes();
    for (int i = 0; i < types.size(); ++i)
        listed.emplace_back(types.getReference(i), i);
    // By name regardless of case, then format, then position in the list.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        const int by_name = a.first.name.compareIgnoreCase(b.first.name);
        if (by_name != 0)
            return by_name < 0;
        return a.first.pluginFormatName.compare(b.first.pluginFormatName) < 0;
    });
    return listed;
}

plugin_preferences::plugin_preferences(kiv::stage& stage, kiv::node* parent) : kiv::vbox(stage, parent)
{
    gap = 10;
    transform_mode = kiv::transform_mode::relative;
    directory_body = &add<section>({ 500, 250 }, "Directories").body();
    plugin_body = &add<section>({ 500, 250 }, "Plugins").body();

    directory_list = &add_list<kiv::text_node>(*directory_body);
    directory_buttons = &directory_body->add<kiv::flow_layout>({ 500, 25 });
    plugin_list = &add_list<plugin_row>(*plugin_body);
    plugin_buttons = &plugin_body->add<kiv::flow_layout>({ 500, 25 });

    refresh_timer = ns::async_repeating(std::chrono::milliseconds(4000), [this] { tick(); });

    const auto icon_button = [this](std::uint32_t glyph, std::function<void()> action) {
        auto& button = add_button(*directory_buttons, 25, 25);
        button.icon(kiv::icon(glyph));
        button.on_click = std::move(action);
    };
    icon_button(0xE145, [this] {
        kiv::file_dialog_builder dialog(*stage_ptr, 1);
        dialog.message = "Add Plugin Directories";
        dialog.prompt = "Add plugin directories";
        dialog.name_field_label = "Add plugins from:";
        dialog.allows_multiple_selection = true;
        dialog.can_choose_directories = true;
        dialog.can_create_directories = false;
        dialog.on_files = [this](std::vector<std::string> folders) { add_folders(folders); };
        dialog.on_file = [this](std::string folder) { add_folders({ folder }); };
        dialog.show();
    });
    icon_button(0xE15B, [this] { remove_folder(); });
    icon_button(0xE316, [this] { move_folder(-1); });
    icon_button(0xE313, [this] { move_folder(+1); });
    auto& defaults = add_button(*directory_buttons, 130, 130);
    defaults.label = "Restore Defaults";
    defaults.on_click = [this] { restore_defaults(); };
    auto& rescan_button = add_button(*plugin_buttons, 25, 100);
    rescan_button.label = "Rescan";
    rescan_button.on_click = [this] { rescan(); };
    auto& clear = add_button(*plugin_buttons, 25, 100);
    clear.label = "Clear plugins";
    clear.on_click = [this] { clear_plugins(); };

    resize_connection = stage.resize_signal.connect([this] { fit_to_window_(); });
    changed.connect([this] { fit_to_window_(); });

    for (auto* row : { directory_buttons, plugin_buttons })
    {
        const auto b = row->bounds();
        row->set_bounds({ b.x, b.y, 500, 25 });
        row->do_update();
    }
    refresh(0);
    fit_to_window_();
}

plugin_preferences::~plugin_preferences()
{
    refresh_timer = {};
    changed.disconnect_all_slots();
    resize_connection.disconnect();
}

void plugin_preferences::tick()
{
    // The user's folder row stays selected, so that Remove, Up and Down act
    // on the row the user chose.
    if (app().scan_started())
        refresh(selected_directory);
}

void plugin_preferences::select_row_(int index)
{
    auto& rows = directory_list->rows().children;
    for (auto& row : rows)
    {
        row->fill_color = kiv::colors::transparent;
        static_cast<kiv::text_node&>(*row).color = tc;
    }
    selected_directory = index;
    if (index >= 0 && static_cast<std::size_t>(index) < rows.size())
    {
        rows[static_cast<std::size_t>(index)]->fill_color = selected_fill;
        static_cast<kiv::text_node&>(*rows[static_cast<std::size_t>(index)]).color = kiv::colors::black;
    }
}

void plugin_preferences::refresh(int selected)
{
    while (!directory_list->rows().children.empty())
        directory_list->rows().remove_child(directory_list->rows().children.back().get());
    selected_directory = selected;
    const auto& path = app().plugin_search_path();
    for (int i = 0; i < path.getNumPaths(); ++i)
    {
        auto& row = directory_list->add_row();
        row.transform_mode = kiv::transform_mode::relative;
        row.set_bounds({ 0, 0, 250, 25 });
        row.text(juce::File(path[i]).getFullPathName().toStdString());
        row.color = tc;
        row.mouse_enter([this, i, &row](const kiv::event& e) {
               if (i != selected_directory)
                   row.fill_color = hover_fill;
               e.handled = true;
           })
            .mouse_exit([this, i, &row](const kiv::event& e) {
                if (i != selected_directory)
                {
                    row.fill_color = kiv::colors::transparent;
                    row.color = tc;
                }
                e.handled = true;
            })
            .mouse_click([this, i](const kiv::event& e) {
                select_row_(i);
                e.handled = true;
            });
    }
    directory_list->set_bounds(directory_list->bounds());
    if (selected_directory >= 0 && selected_directory < path.getNumPaths())
        select_row_(selected_directory);

    while (!plugin_list->rows().children.empty())
        plugin_list->rows().remove_child(plugin_list->rows().children.back().get());
    if (Audio::Context* engine = app().engine())
    {
        // One row per entry of the known list, so that twins in two formats are two rows.
        int made = 0;
        for (const auto& [description, index] : listed_plugins(engine->knownPlugins))
        {
            auto& row = plugin_list->add_row(made, index, description);
            ++made;
            row.transform_mode = kiv::transform_mode::relative;
            row.set_bounds({ 0, 0, 250, 25 });
        }
        // One layout of the list for all its rows: laying it out after each
        // row made the refresh quadratic in the number of plug-ins.
        plugin_list->set_bounds(plugin_list->bounds());
    }
    directory_body->lay_out();
    plugin_body->lay_out();
    lay_out();
    changed();
}

void plugin_preferences::fit_to_window_()
{
    const double width = stage_ptr->window_content_size().w - 395;
    const auto fit = [width](kiv::node& list, kiv::flow_layout& buttons) {
        const auto b = list.deep_bounds();
        list.set_bounds({ b.x, b.y, width, b.h });
        buttons.set_bounds({ b.x, b.y + b.h + 5, width, 25 });
    };
    fit(*directory_list, *directory_buttons);
    fit(*plugin_list, *plugin_buttons);
    directory_body->lay_out();
    plugin_body->lay_out();
    lay_out();
}

void plugin_preferences::store_plugin_dirs_()
{
    store_plugin_dirs();
}

void store_plugin_dirs()
{
    juce::XmlElement dirs(Utility::settings_keys::storedPluginDirs);
    const auto& path = app().plugin_search_path();
    for (int i = 0; i < path.getNumPaths(); ++i)
        dirs.createNewChildElement(Utility::settings_keys::xml::pluginDir)
            ->setAttribute(Utility::settings_keys::xml::path, juce::File(path[i]).getFullPathName());
    auto& properties = app().properties();
    properties.getUserSettings()->setValue(Utility::settings_keys::storedPluginDirs,
                                           juce::String(one_line_document(dirs)));
    properties.getUserSettings()->saveIfNeeded();
}

void plugin_preferences::add_folders(const std::vector<std::string>& folders)
{
    auto& path = app().plugin_search_path();
    for (const auto& folder : folders)
        if (juce::File::isAbsolutePath(folder))
            path.addIfNotAlreadyThere(juce::File(folder));
    refresh(0);
    store_plugin_dirs_();
}

void plugin_preferences::remove_folder()
{
    app().plugin_search_path().remove(selected_directory);
    refresh(0);
    store_plugin_dirs_();
}

void plugin_preferences::move_folder(int step)
{
    auto& path = app().plugin_search_path();
    const int to = selected_directory + step;
    if (selected_directory < 0 || selected_directory >= path.getNumPaths() || to < 0 || to >= path.getNumPaths())
        return;
    const juce::File moved(path[selected_directory]);
    path.remove(selected_directory);
    path.add(moved, to);
    refresh(to);
    store_plugin_dirs_();
}

void plugin_preferences::restore_defaults()
{
    Audio::Context* engine = app().engine();
    // The defaults hold each folder once already.
    app().plugin_search_path() = engine != nullptr ? Audio::PluginScanning::default_search_path(engine->formatManager)
                                                   : juce::FileSearchPath();
    refresh(0);
    store_plugin_dirs_();
}

void plugin_preferences::rescan()
{
    // As at start-up, on the main thread: the scan master and the search path
    // are main-thread state; the master copies the path and scans on a thread of its own.
    app().scanPlugins();
    refresh(0);
}

void plugin_preferences::clear_plugins()
{
    clear_known_plugins();
    refresh(0);
}

void clear_known_plugins()
{
    Audio::Context* engine = app().engine();
    if (engine == nullptr)
        return;
    // A running scan adds to the list and stores it from its own thread; the
    // list and the settings each take their own lock, so clearing is safe
    // then too, and what the scan finds afterwards is listed again.
    app().clear_failed_plugin_list();
    engine->knownPlugins.clear();
    auto& properties = app().properties();
    if (const auto list = engine->knownPlugins.createXml())
        properties.getUserSettings()->setValue(Utility::settings_keys::pluginList,
                                               juce::String(one_line_document(*list)));
    properties.saveIfNeeded();
}

} // namespace views
