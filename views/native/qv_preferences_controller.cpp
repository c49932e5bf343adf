#include "views/native/qv_preferences_controller.h"

#include "base/resources.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace platform {

void install_preferences_style()
{
    static bool installed = false;
    if (installed)
        return;
    GdkScreen* screen = gdk_screen_get_default();
    if (screen == nullptr)
        return;
    installed = true;
    // Scoped to the panes, so the application's other dialogs keep the theme's look.
    const char* css = ".qv-preferences, .qv-preferences treeview, .qv-preferences viewport {"
                      "  background-color: rgb(29, 33, 41); color: rgb(99, 117, 143); font-family: Ubuntu; }"
                      ".qv-preferences label, .qv-preferences entry, .qv-preferences checkbutton {"
                      "  color: rgb(99, 117, 143); }"
                      ".qv-preferences entry { background-color: transparent; border: none; box-shadow: none; }"
                      ".qv-preferences .qv-frame { border: 1px solid rgb(99, 117, 143); border-radius: 5px; }";
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void qv_rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({ r, w / 2, h / 2 });
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -G_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, G_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, G_PI / 2, G_PI);
    cairo_arc(cr, x + r, y + r, r, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

int qv_tree_row(const std::string& path)
{
    if (path.empty() || path.size() > 9 || path.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(path);
}

void qv_adopt_cell_editor(const qv_signal& signal)
{
    if (GObject* editable = signal.object(0); editable != nullptr && GTK_IS_ENTRY(editable))
        new QVSettingsTextField(GTK_ENTRY(editable));
}

void qv_guarded(const char* what, const std::function<void()>& work) noexcept
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s failed: %s\n", what, e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "%s failed\n", what);
    }
}

// -- signals of the layout files ---------------------------------------------

std::string qv_signal::text(std::size_t i) const
{
    if (i >= args.size() || !G_VALUE_HOLDS_STRING(args[i]) || g_value_get_string(args[i]) == nullptr)
        return {};
    return g_value_get_string(args[i]);
}

GObject* qv_signal::object(std::size_t i) const
{
    if (i >= args.size() || !G_VALUE_HOLDS_OBJECT(args[i]))
        return nullptr;
    return G_OBJECT(g_value_get_object(args[i]));
}

struct qv_handler_closure
{
    GClosure closure;
    QVPreferencesController* controller;
    std::size_t handler;

    static void marshal(GClosure* closure, GValue* result, guint count, const GValue* params, gpointer, gpointer)
    {
        auto* self = reinterpret_cast<qv_handler_closure*>(closure);
        qv_signal signal;
        if (count > 0 && G_VALUE_HOLDS_OBJECT(&params[0]))
            signal.sender = G_OBJECT(g_value_get_object(&params[0]));
        for (guint i = 1; i < count; ++i)
            signal.args.push_back(&params[i]);
        // Named members, not a structured binding: clang cannot capture one in a lambda.
        const auto& entry = self->controller->handlers_[self->handler];
        qv_guarded(entry.first.c_str(), [&] { entry.second(signal); });
        if (result != nullptr && G_VALUE_HOLDS_BOOLEAN(result))
            g_value_set_boolean(result, FALSE);
    }
};

QVPreferencesController::QVPreferencesController(const std::string& nib)
{
    const std::string file = qv::resource_path(nib, "ui");
    if (file.empty())
        throw std::runtime_error("The pane layout " + nib + ".ui is missing from the resources");
    builder_ = gtk_builder_new();
    GError* error = nullptr;
    if (gtk_builder_add_from_file(builder_, file.c_str(), &error) == 0)
    {
        const std::string message = error != nullptr ? error->message : "unknown error";
        g_clear_error(&error);
        g_object_unref(builder_);
        throw std::runtime_error("The pane layout " + nib + ".ui does not load: " + message);
    }
    view_ = GTK_WIDGET(gtk_builder_get_object(builder_, "view"));
    if (view_ == nullptr)
    {
        g_object_unref(builder_);
        throw std::runtime_error("The pane layout " + nib + ".ui has no object \"view\"");
    }
    g_object_ref_sink(view_);
    gtk_style_context_add_class(gtk_widget_get_style_context(view_), "qv-preferences");
    install_preferences_style();
}

QVPreferencesController::~QVPreferencesController()
{
    for (const auto& [object, id] : connections_)
        g_signal_handler_disconnect(object, id);
    if (GtkWidget* parent = gtk_widget_get_parent(view_))
        gtk_container_remove(GTK_CONTAINER(parent), view_);
    g_object_unref(view_);
    g_object_unref(builder_);
}

GObject* QVPreferencesController::outlet(const char* id) const
{
    return gtk_builder_get_object(builder_, id);
}

void QVPreferencesController::add_handler(const char* name, std::function<void(const qv_signal&)> handler)
{
    handlers_.emplace_back(name, std::move(handler));
}

void QVPreferencesController::connect_handlers()
{
    gtk_builder_connect_signals_full(builder_, &QVPreferencesController::connect_one_, this);
}

void QVPreferencesController::connect_one_(GtkBuilder*, GObject* object, const gchar* signal, const gchar* name,
                                           GObject*, GConnectFlags flags, gpointer data)
{
    auto* self = static_cast<QVPreferencesController*>(data);
    for (std::size_t i = 0; i < self->handlers_.size(); ++i)
    {
        if (self->handlers_[i].first != name)
            continue;
        GClosure* closure = g_closure_new_simple(sizeof(qv_handler_closure), nullptr);
        auto* made = reinterpret_cast<qv_handler_closure*>(closure);
        made->controller = self;
        made->handler = i;
        g_closure_set_marshal(closure, &qv_handler_closure::marshal);
        const gulong id = g_signal_connect_closure(object, signal, closure, (flags & G_CONNECT_AFTER) != 0);
        self->connections_.emplace_back(object, id);
        return;
    }
    std::fprintf(stderr, "The pane layout names the handler %s, which its controller lacks\n", name);
}

// -- QVSettingsTextField -------------------------------------------------------

namespace {

gboolean on_field_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (event->keyval != GDK_KEY_Escape)
        return FALSE;
    static_cast<QVSettingsTextField*>(data)->cancelOperation();
    return TRUE;
}

gboolean on_field_press(GtkWidget*, GdkEventButton*, gpointer data)
{
    auto* field = static_cast<QVSettingsTextField*>(data);
    // A click starts an edit: forget the text of an earlier one.
    field->prevText.clear();
    gtk_editable_set_editable(GTK_EDITABLE(field->widget()), TRUE);
    return FALSE;
}

gboolean on_field_focus_in(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<QVSettingsTextField*>(data)->controlTextDidBeginEditing();
    return FALSE;
}

gboolean on_field_focus_out(GtkWidget*, GdkEvent*, gpointer data)
{
    static_cast<QVSettingsTextField*>(data)->controlTextDidEndEditing();
    return FALSE;
}

void on_field_activate(GtkEntry*, gpointer data)
{
    static_cast<QVSettingsTextField*>(data)->controlTextDidEndEditing();
}

} // namespace

QVSettingsTextField::QVSettingsTextField() : entry_(GTK_ENTRY(gtk_entry_new())), owned_(true)
{
    g_object_ref_sink(entry_);
    gtk_entry_set_has_frame(entry_, FALSE);
    gtk_editable_set_editable(GTK_EDITABLE(entry_), FALSE);
    wire_();
}

QVSettingsTextField::QVSettingsTextField(GtkEntry* entry) : entry_(entry), owned_(false)
{
    wire_();
    // The field goes with the cell editor it adopted.
    g_signal_connect_swapped(entry_, "destroy", QV_CALLBACK(+[](gpointer field) {
                                 delete static_cast<QVSettingsTextField*>(field);
                             }),
                             this);
    controlTextDidBeginEditing();
}

QVSettingsTextField::~QVSettingsTextField()
{
    g_signal_handlers_disconnect_by_data(entry_, this);
    if (!owned_)
        return;
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(entry_)))
        gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(entry_));
    g_object_unref(entry_);
}

void QVSettingsTextField::wire_()
{
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(entry_)), "qv-settings-field");
    g_signal_connect(entry_, "key-press-event", G_CALLBACK(on_field_key), this);
    g_signal_connect(entry_, "button-press-event", G_CALLBACK(on_field_press), this);
    g_signal_connect(entry_, "focus-in-event", G_CALLBACK(on_field_focus_in), this);
    g_signal_connect(entry_, "focus-out-event", G_CALLBACK(on_field_focus_out), this);
    g_signal_connect(entry_, "activate", G_CALLBACK(on_field_activate), this);
}

void QVSettingsTextField::setStringValue(const std::string& text)
{
    gtk_entry_set_text(entry_, text.c_str());
}

std::string QVSettingsTextField::stringValue() const
{
    return gtk_entry_get_text(entry_);
}

void QVSettingsTextField::controlTextDidBeginEditing()
{
    prevText = stringValue();
    editingBegun = true;
}

void QVSettingsTextField::cancelOperation()
{
    if (editingBegun)
        setStringValue(prevText);
    editingBegun = false;
    if (owned_)
        gtk_editable_set_editable(GTK_EDITABLE(entry_), FALSE);
    // A table's cell editor ends its edit without taking the text.
    if (GTK_IS_CELL_EDITABLE(entry_) && !owned_)
    {
        g_object_set(entry_, "editing-canceled", TRUE, nullptr);
        gtk_cell_editable_editing_done(GTK_CELL_EDITABLE(entry_));
        gtk_cell_editable_remove_widget(GTK_CELL_EDITABLE(entry_));
    }
}

bool QVSettingsTextField::controlTextDidEndEditing()
{
    if (!editingBegun)
        return true;
    const bool may_end = !target || target(*this);
    if (may_end)
    {
        editingBegun = false;
        setStringValue(stringValue());
        if (owned_)
            gtk_editable_set_editable(GTK_EDITABLE(entry_), FALSE);
    }
    return may_end;
}

} // namespace platform
