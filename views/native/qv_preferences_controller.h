#pragma once
// The parts shared by the native preference panes: the pane controller base
// class, which loads its layout from a GtkBuilder file of the resources and
// connects the file's signal handlers to its own actions; the editable text
// field of their tables; the panes' colours. GTK 3, main thread only. No
// command of the application opens these panes: the preferences screen is
// the toolkit's. They exist for a host that wants native controls.
#include "views/native/qv_preferences_model.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

/// G_CALLBACK for a lambda whose text holds commas.
#define QV_CALLBACK(...) G_CALLBACK((__VA_ARGS__))

/// Installs, once per process, the style of widgets inside an element of the
/// "qv-preferences" class: light text on the background colour, in "Ubuntu".
void install_preferences_style();

/// A rounded rectangle path (corner radius r, no more than half a side).
void qv_rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);

/// The row of a list's tree path text ("3"); -1 for anything else.
int qv_tree_row(const std::string& path);

/// The "editing-started" handler of a table's name cells: the cell's editor
/// becomes a QVSettingsTextField, so that Escape gives its text back.
void qv_adopt_cell_editor(const struct qv_signal& signal);

/// Runs a handler's work; an exception is printed instead of crossing into GTK.
void qv_guarded(const char* what, const std::function<void()>& work) noexcept;

/// One emission of a signal the file connects: its sender and its arguments.
struct qv_signal
{
    GObject* sender = nullptr;
    std::vector<const GValue*> args;
    /// Argument i as text (a tree path, an edited text); empty when it is none.
    std::string text(std::size_t i) const;
    GObject* object(std::size_t i) const;
};

class QVPreferencesController
{
public:
    /// Loads "<nib>.ui" of the resources; the caller then names its handlers
    /// and calls connect_handlers(). Throws std::runtime_error when the file
    /// is missing or does not load.
    explicit QVPreferencesController(const std::string& nib);
    virtual ~QVPreferencesController();
    QVPreferencesController(const QVPreferencesController&) = delete;
    QVPreferencesController& operator=(const QVPreferencesController&) = delete;

    /// Shows the engine's and the settings' current state again.
    virtual void reloadData() {}
    /// The pane is being torn down; nothing may reach it afterwards.
    virtual void close() {}

    /// The pane's top widget, the file's object "view" (the controller holds a reference).
    GtkWidget* view() const noexcept { return view_; }
    /// An object of the file by its id, or null.
    GObject* outlet(const char* id) const;
    template <class T>
    T* outlet_as(const char* id) const
    {
        return reinterpret_cast<T*>(outlet(id));
    }

protected:
    /// A handler named in the file, run on its signal with the signal's arguments.
    void add_handler(const char* name, std::function<void(const qv_signal&)> handler);
    /// Connects every handler the file names to those added.
    void connect_handlers();

private:
    static void connect_one_(GtkBuilder*, GObject* object, const gchar* signal, const gchar* handler, GObject*,
                             GConnectFlags flags, gpointer self);
    friend struct qv_handler_closure;

    GtkBuilder* builder_ = nullptr;
    GtkWidget* view_ = nullptr;
    std::vector<std::pair<std::string, std::function<void(const qv_signal&)>>> handlers_;
    std::vector<std::pair<GObject*, gulong>> connections_;
};

/// The editable text of a table cell or a settings row: a GtkEntry that takes
/// its text in the light colour, remembers the text it had when editing
/// began, and gives it back on Escape (cancelOperation). Its target decides
/// whether an edit may end (control:textShouldEndEditing:).
class QVSettingsTextField
{
public:
    /// A new entry, not editable until clicked.
    QVSettingsTextField();
    /// Adopts an entry made elsewhere (a table's cell editor): made with new,
    /// it deletes itself when the entry is destroyed.
    explicit QVSettingsTextField(GtkEntry* entry);
    ~QVSettingsTextField();
    QVSettingsTextField(const QVSettingsTextField&) = delete;
    QVSettingsTextField& operator=(const QVSettingsTextField&) = delete;

    GtkWidget* widget() const noexcept { return GTK_WIDGET(entry_); }
    void setStringValue(const std::string& text);
    std::string stringValue() const;
    /// Editing begins: the text now is the one Escape gives back.
    void controlTextDidBeginEditing();
    /// Escape: ends the edit and restores the text it began with.
    void cancelOperation();
    /// Enter or leaving the field: asks the target, then restyles the text.
    bool controlTextDidEndEditing();

    std::function<bool(QVSettingsTextField&)> target;
    std::string prevText;
    bool editingBegun = false;

private:
    void wire_();
    GtkEntry* entry_;
    bool owned_;
};

} // namespace platform
