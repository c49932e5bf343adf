#include "views/native/qv_plugin_pane.h"

#include "application/application.h"
#include "audio/context.h"
#include "audio/plugin_scan_lists.h"
#include "platform/native_dialogs.h"
#include "views/native/qv_preferences_model.h"
#include "views/plugin_preferences.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace platform {

namespace {

Application::Application::PImpl& app()
{
    return Application::Application::get().pimpl();
}

} // namespace

GdkPixbuf* arrow_image(bool up)
{
    static GdkPixbuf* images[2] = { nullptr, nullptr };
    GdkPixbuf*& image = images[up ? 1 : 0];
    if (image != nullptr)
        return image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
    cairo_t* cr = cairo_create(surface);
    // Drawn with y upwards, as the arrows were designed.
    cairo_translate(cr, 0, 20);
    cairo_scale(cr, 1, -1);
    const double tip = up ? 15 : 5, base = up ? 5 : 15;
    cairo_move_to(cr, 10, tip);
    cairo_line_to(cr, 2, 10);
    cairo_line_to(cr, 6, 10);
    cairo_line_to(cr, 6, base);
    cairo_line_to(cr, 14, base);
    cairo_line_to(cr, 14, 10);
    cairo_line_to(cr, 18, 10);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 20 / 255.0, 20 / 255.0, 20 / 255.0);
    cairo_fill(cr);
    cairo_destroy(cr);
    image = gdk_pixbuf_get_from_surface(surface, 0, 0, 20, 20);
    cairo_surface_destroy(surface);
    return image;
}

QVVSTPreferencesPaneController::QVVSTPreferencesPaneController()
    : QVPreferencesController("VSTPreferencesPane"),
      pluginDirectories(outlet_as<GtkTreeView>("pluginDirectories")),
      pluginTree(outlet_as<GtkTreeView>("pluginTree")),
      rescanPlugins(outlet_as<GtkWidget>("rescanPlugins"))
{
    add_handler("onPluginDirAdd", [this](const qv_signal&) { onPluginDirAdd(); });
    add_handler("onPluginDirRemove", [this](const qv_signal&) { onPluginDirRemove(selectedRow()); });
    add_handler("onPluginDirUp", [this](const qv_signal&) { onPluginDirUp(selectedRow()); });
    add_handler("onPluginDirDown", [this](const qv_signal&) { onPluginDirDown(selectedRow()); });
    add_handler("onRestorePluginDirDefaults", [this](const qv_signal&) { onRestorePluginDirDefaults(); });
    add_handler("onRescanPlugins", [this](const qv_signal&) { onRescanPlugins(); });
    add_handler("onClearPluginDatabase", [this](const qv_signal&) { onClearPluginDatabase(); });
    connect_handlers();
    // Once a scan has started in this run, Rescan waits for whoever enables it again.
    gtk_widget_set_sensitive(rescanPlugins, !app().scan_started());
    gtk_image_set_from_pixbuf(outlet_as<GtkImage>("pluginDirUpImage"), arrow_image(true));
    gtk_image_set_from_pixbuf(outlet_as<GtkImage>("pluginDirDownImage"), arrow_image(false));
    updatePluginDirectories();
    reloadPluginData();
}

QVVSTPreferencesPaneController::~QVVSTPreferencesPaneController() = default;

int QVVSTPreferencesPaneController::selectedRow() const
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter it;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(pluginDirectories), &model, &it))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &it);
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

void QVVSTPreferencesPaneController::updatePluginDirectories()
{
    views::store_plugin_dirs();
    const int selected = selectedRow();
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(pluginDirectories));
    gtk_list_store_clear(store);
    const auto& path = app().plugin_search_path();
    for (int i = 0; i < path.getNumPaths(); ++i)
    {
        GtkTreeIter it;
        gtk_list_store_append(store, &it);
        gtk_list_store_set(store, &it, 0, juce::File(path[i]).getFullPathName().toRawUTF8(), -1);
    }
    // The same row index stays selected, as the table has always done.
    GtkTreeIter it;
    if (selected >= 0 && gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store), &it, nullptr, selected))
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(pluginDirectories), &it);
}

void QVVSTPreferencesPaneController::reloadPluginData()
{
    GtkTreeStore* store = GTK_TREE_STORE(gtk_tree_view_get_model(pluginTree));
    gtk_tree_store_clear(store);
    Audio::Context* engine = app().engine();
    if (engine != nullptr)
        for (const auto& group : plugin_outline(engine->knownPlugins))
        {
            GtkTreeIter maker;
            gtk_tree_store_append(store, &maker, nullptr);
            gtk_tree_store_set(store, &maker, 0, group.maker.c_str(), -1);
            for (const auto& row : group.rows)
            {
                GtkTreeIter leaf;
                gtk_tree_store_append(store, &leaf, &maker);
                for (int column = 0; column < 6; ++column)
                    gtk_tree_store_set(store, &leaf, column, row[std::size_t(column)].c_str(), -1);
            }
        }
    gtk_tree_view_expand_all(pluginTree);
}

void QVVSTPreferencesPaneController::onPluginDirAdd()
{
    file_dialog_request request;
    request.directories = true;
    request.multiple = false;
    show_file_dialog(request, [this](bool accepted, const std::vector<std::string>& paths) {
        if (accepted && !paths.empty())
            addFolder(paths.front());
    });
}

void QVVSTPreferencesPaneController::addFolder(const std::string& folder)
{
    if (juce::File::isAbsolutePath(folder))
        app().plugin_search_path().addIfNotAlreadyThere(juce::File(folder));
    updatePluginDirectories();
}

void QVVSTPreferencesPaneController::onPluginDirRemove(int selected)
{
    if (selected < 0)
        return;
    app().plugin_search_path().remove(selected);
    updatePluginDirectories();
}

void QVVSTPreferencesPaneController::onPluginDirUp(int selected)
{
    auto& path = app().plugin_search_path();
    if (selected <= 0 || selected >= path.getNumPaths())
        return;
    const juce::File moved(path[selected]);
    path.remove(selected);
    path.add(moved, selected - 1);
    updatePluginDirectories();
}

void QVVSTPreferencesPaneController::onPluginDirDown(int selected)
{
    auto& path = app().plugin_search_path();
    if (selected < 0 || selected >= path.getNumPaths() - 1)
        return;
    const juce::File moved(path[selected]);
    path.remove(selected);
    path.add(moved, selected + 1);
    updatePluginDirectories();
}

void QVVSTPreferencesPaneController::onRestorePluginDirDefaults()
{
    Audio::Context* engine = app().engine();
    app().plugin_search_path() = engine != nullptr ? Audio::PluginScanning::default_search_path(engine->formatManager)
                                                   : juce::FileSearchPath();
    updatePluginDirectories();
}

void QVVSTPreferencesPaneController::onRescanPlugins()
{
    app().scanPlugins();
}

void QVVSTPreferencesPaneController::onClearPluginDatabase()
{
    views::clear_known_plugins();
    reloadPluginData();
}

void QVVSTPreferencesPaneController::setRescanPluginsButtonEnableState(bool enabled)
{
    gtk_widget_set_sensitive(rescanPlugins, enabled ? TRUE : FALSE);
}

} // namespace platform
