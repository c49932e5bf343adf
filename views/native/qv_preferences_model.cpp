#include "views/native/qv_preferences_model.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace platform {

qv_preferences_layout preferences_layout(double width, double height, int button_count)
{
    // Single precision, as the layout has always been computed.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    qv_preferences_layout layout;
    const float column = std::min(w / 3.0f, 300.0f);
    const float button = std::min(std::max(h / 3.0f, 250.0f), 350.0f) / 3.0f;
    layout.column_width = column;
    layout.button_height = button;
    for (int i = 0; i < button_count; ++i)
        layout.buttons.push_back({ 0, static_cast<float>(i) * button, column, button });
    layout.pane = { column - 20.0f, 0, w - column + 20.0f, h };
    layout.scroller = { 20, 20, layout.pane.w - 40, layout.pane.h - 40 };
    return layout;
}

std::string buffer_size_item(int samples, double sample_rate)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d samples (%-4.1f ms)", samples, samples * 1000.0 * (1.0 / sample_rate));
    return text;
}

std::string sample_rate_item(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d Hz", static_cast<int>(rate));
    return text;
}

std::string scan_progress_line(const std::string& plugin)
{
    constexpr std::size_t kept = 28;
    if (plugin.empty())
        return "Scanning plugins...";
    if (plugin.size() <= kept)
        return "Scanned: " + plugin;
    std::size_t start = plugin.size() - kept;
    // Never start inside a character: skip its continuation bytes.
    while (start < plugin.size() && (static_cast<unsigned char>(plugin[start]) & 0xc0u) == 0x80u)
        ++start;
    return "Scanned: ..." + plugin.substr(start);
}

std::vector<qv_terminal_row> audio_pane_rows(int channels)
{
    std::vector<qv_terminal_row> rows;
    for (int p = 0; p < channels / 2; ++p)
        rows.push_back({ Audio::CableType::stereo, 2 * p, p });
    for (int c = 0; c < channels; ++c)
        rows.push_back({ Audio::CableType::mono, c, c });
    return rows;
}

std::string outline_format_text(const std::string& format, bool instrument)
{
    if (instrument)
        return format + " Instrument";
    return format == "VST" || format == "VST3" ? format + "i" : format;
}

namespace {

std::string lower(const std::string& text)
{
    std::string result = text;
    for (auto& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

} // namespace

std::vector<qv_plugin_group> plugin_outline(const juce::KnownPluginList& known)
{
    const auto types = known.getTypes();
    std::map<std::string, std::string> makers;
    std::map<std::string, int> by_maker_and_name;
    for (int i = 0; i < types.size(); ++i)
    {
        const auto maker = types[i].manufacturerName.toStdString();
        makers[lower(maker)] = maker;
        by_maker_and_name[maker + " " + types[i].name.toStdString()] = i;
    }
    std::vector<qv_plugin_group> groups;
    std::map<std::string, std::size_t> group_of;
    for (const auto& [key, maker] : makers)
    {
        group_of[key] = groups.size();
        groups.push_back({ maker, {} });
    }
    for (const auto& [text, i] : by_maker_and_name)
    {
        const auto& d = types.getReference(i);
        groups[group_of[lower(d.manufacturerName.toStdString())]].rows.push_back(
            { "", d.descriptiveName.toStdString(), d.fileOrIdentifier.toStdString(),
              outline_format_text(d.pluginFormatName.toStdString(), d.isInstrument),
              std::to_string(d.numInputChannels), std::to_string(d.numOutputChannels) });
    }
    return groups;
}

} // namespace platform
