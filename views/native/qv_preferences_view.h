#pragma once
// The native preferences container: a column of three large tab buttons
// ("Audio", "MIDI", "Plugins") and, beside them, the framed pane of the
// chosen one in a scrolled window. Showing a pane reloads it at once and
// again 50 ms later (the delayed reload is dropped when the view goes).
// Escape closes the view's window. GTK 3, main thread only; no command opens it.
#include "views/native/qv_preferences_model.h"

#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class QVPreferencesController;
class QVPreferencesView;

/// Puts a child of a GtkLayout at a rectangle of the layout and gives it that size.
void place_child(GtkWidget* layout, GtkWidget* child, const qv_rect& r);

/// A tab button: its title in "Ubuntu" 50, a rounded frame filled while pressed.
class QVSettingsButton
{
public:
    QVSettingsButton(QVPreferencesView& preferences, std::string text, qv_rgb color);
    ~QVSettingsButton();

    GtkWidget* widget() const noexcept { return widget_; }
    /// Selects this button's pane.
    void mouseDown();
    void mouseEntered();
    void mouseExited();

    std::string text;
    qv_rgb color;
    /// The title's colour now: `color`, the background when pressed, a tint under the pointer.
    qv_rgb title_color;
    bool pressed = false;

private:
    QVPreferencesView& preferences_;
    GtkWidget* widget_;
};

/// The frame of a pane: an outline and the joint to its button.
class QVPreferencesPane
{
public:
    explicit QVPreferencesPane(QVSettingsButton* button);
    ~QVPreferencesPane();

    GtkWidget* widget() const noexcept { return widget_; }
    GtkWidget* scroller() const noexcept { return scroller_; }
    /// Draws the outline and the joints for a pane of width x height whose
    /// button spans top to bottom (in the pane's coordinates).
    static void draw(cairo_t* cr, double width, double height, double top, double bottom);

    qv_rgb fg = qv_light_color, bg = qv_background_color, mg = qv_light_color;
    QVSettingsButton* button;

private:
    GtkWidget* widget_;
    GtkWidget* scroller_;
};

class QVPreferencesView
{
public:
    /// Builds the three panes with their controllers and selects "Audio".
    QVPreferencesView();
    /// Drops the pending reload, closes and deletes the controllers, clears
    /// the application's pointer to the view.
    ~QVPreferencesView();
    QVPreferencesView(const QVPreferencesView&) = delete;
    QVPreferencesView& operator=(const QVPreferencesView&) = delete;

    GtkWidget* widget() const noexcept { return widget_; }
    /// Selects the button's pane; the pane already shown only gets its look again.
    void settingsButtonPressed(QVSettingsButton& button);
    /// Lays the view out for its size.
    void onFrameChange(double width, double height);
    /// Reloads the shown pane's controller now and once more 50 ms later.
    void asyncReload();
    /// Escape: closes the view's window.
    void cancelOperation();
    /// The "Plugins" pane's controller; std::out_of_range without one.
    QVPreferencesController& pluginPreferences() const;

    struct descriptor
    {
        std::string title;
        std::string nib;
        bool expands;
    };
    struct entry
    {
        std::unique_ptr<QVSettingsButton> button;
        std::unique_ptr<QVPreferencesPane> pane;
        bool expands;
        std::unique_ptr<QVPreferencesController> controller;
    };
    std::vector<descriptor> descrs;
    std::vector<entry> uis;
    QVPreferencesPane* currView = nullptr;
    bool currViewExpands = false;
    qv_rgb bgColor = qv_background_color;
    /// The pending delayed reload's GLib source, 0 when none.
    guint pendingReload = 0;
    /// The reloads that ran: the pane's index and when.
    std::vector<std::pair<int, std::chrono::steady_clock::time_point>> reloads;

private:
    GtkWidget* widget_;
};

} // namespace platform
