#pragma once
// A small undecorated panel that floats above the main window and reports
// a plug-in scan: the plug-in scanned last (in red when it failed) and a
// bar of the fraction done. Reports may come from any thread; the panel
// shows them in order on the main thread. GTK 3; nothing opens it yet.
#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace platform {

/// The panel's face in a 250 x 80 area: the line of text and the bar of the fraction done.
void draw_scan_progress(cairo_t* cr, const std::string& plugin, bool success, double progress);

/// The panel's drawing area.
class QVPluginScanningProgressView
{
public:
    QVPluginScanningProgressView();
    ~QVPluginScanningProgressView();

    GtkWidget* widget() const noexcept { return widget_; }
    /// Main thread: the values to show next.
    void update(const std::string& plugin, bool success, double progress);
    /// Draws the panel's face into a 250 x 80 area.
    void draw(cairo_t* cr) const;

    std::string plugin_;
    bool success_ = true;
    double progress_ = 0;

private:
    GtkWidget* widget_;
};

class QVPluginScanningProgressPanel
{
public:
    /// Shows the panel at once, 110 points below the window's top and 20
    /// left of its right edge, kept above it.
    explicit QVPluginScanningProgressPanel(GtkWindow* vantorWindow);
    ~QVPluginScanningProgressPanel();

    /// Any thread: shows a report; an empty name is ignored.
    void update(const std::string& plugin, bool success, double progress);

    GtkWindow* window() const noexcept { return window_; }
    QVPluginScanningProgressView& view() const noexcept { return *view_; }

private:
    struct alive;
    std::shared_ptr<alive> alive_;
    GtkWindow* window_;
    std::unique_ptr<QVPluginScanningProgressView> view_;
};

} // namespace platform
