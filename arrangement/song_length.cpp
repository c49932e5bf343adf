#include "arrangement/song_length.h"

#include "application/document.h"
#include "arrangement/surface/surface_node.h"
#include "audio/transport.h"
#include "ui_toolkit/text_node.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace event_surface {

std::string song_length_text(double beats, double bpm, double sampleRate)
{
    const double samples = beats * 60 * sampleRate / bpm;
    const double milliseconds = samples * 1000 / sampleRate;
    const auto seconds = static_cast<long long>(std::ceil(milliseconds * 0.001));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

std::string calc_displayed_song_length(const surface_node& surface)
{
    const auto& song = surface.document();
    return song_length_text(song.endBeats.load() - song.startBeats.load(), song.transport->bpm.load(),
                            Audio::Transport::defSampleRate.load());
}

std::optional<double> typed_song_beats(const std::string& text, double bpm, double sampleRate)
{
    std::istringstream in(text);
    long minutes = 0, seconds = 0;
    char colon = 0;
    if (!(in >> minutes) || !in.get(colon) || !(in >> seconds))
        return std::nullopt;
    if (minutes < 0 || minutes > 299 || colon != ':' || seconds < 0 || seconds > 59)
        return std::nullopt;
    const long total = 60 * minutes + seconds;
    if (total < 30)
        return std::nullopt;
    return std::ceil(bpm * sampleRate * (double(total) * 1000 / 60000) / sampleRate);
}

void song_length_done(surface_node& surface)
{
    auto* field = surface.transport_ui().song_length;
    if (field == nullptr)
        return;
    auto& song = surface.document();
    const auto beats = typed_song_beats(field->text_value, song.transport->bpm.load(),
                                        Audio::Transport::defSampleRate.load());
    if (!beats)
    {
        field->text(calc_displayed_song_length(surface), false);
        return;
    }
    song.endBeats.store(song.startBeats.load() + *beats);
    surface.update_grid();
}

} // namespace event_surface
