#pragma once
// What the native preference panes compute without touching a widget: the
// window's layout, the texts of the buffer-size and rate lists and of the
// scan progress panel, the audio pane's terminal rows and the plug-in
// outline grouped by maker. Main thread unless stated.
#include "audio/cable_type.h"

#include <string>
#include <vector>

namespace juce { class KnownPluginList; }

namespace platform {

/// The panes' colours: the light one of titles, outlines and table text, and the background.
struct qv_rgb
{
    double r, g, b;
};
inline constexpr qv_rgb qv_light_color { 0.39, 0.46, 0.56 };
inline constexpr qv_rgb qv_background_color { 39.0 / 350.0, 46.0 / 350.0, 56.0 / 350.0 };

struct qv_rect
{
    double x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const qv_rect&, const qv_rect&) = default;
};

/// The preferences window's layout for a view of width x height points:
/// the tab buttons stacked at the left, the shown pane overlapping them by
/// 20 points, and the pane's scrolled content inset by 20.
struct qv_preferences_layout
{
    double column_width = 0;
    double button_height = 0;
    std::vector<qv_rect> buttons;
    qv_rect pane;
    qv_rect scroller;
};
qv_preferences_layout preferences_layout(double width, double height, int button_count);

/// "512 samples (10.7 ms)" at 48000 Hz; "44100 Hz".
std::string buffer_size_item(int samples, double sample_rate);
std::string sample_rate_item(double rate);

/// The progress panel's line: "Scanning plugins..." before any plug-in,
/// "Scanned: " and the name when it has at most 28 bytes, else "Scanned: ..."
/// and its last 28 bytes or fewer, starting on a whole UTF-8 character. Any thread.
std::string scan_progress_line(const std::string& plugin);

/// One row of the audio pane's terminal table: the pairs first, then the
/// single channels; `position` is the one the patch bay names the terminal by.
struct qv_terminal_row
{
    Audio::CableType type;
    int channel;
    int position;
    friend bool operator==(const qv_terminal_row&, const qv_terminal_row&) = default;
};
std::vector<qv_terminal_row> audio_pane_rows(int channels);

/// The plug-in outline: one group per maker regardless of letter case, named
/// as the later entry writes it, in the order of the lower-case names; in a
/// group one row per maker and name (the later entry's), in byte order of
/// "maker name". A row's cells: "", descriptive name, file, format, inputs, outputs.
struct qv_plugin_group
{
    std::string maker;
    std::vector<std::vector<std::string>> rows;
};
std::vector<qv_plugin_group> plugin_outline(const juce::KnownPluginList& known);

/// The outline's format text: "VST"/"VST3" with "i" for effects; " Instrument"
/// after any format for an instrument.
std::string outline_format_text(const std::string& format, bool instrument);

} // namespace platform
