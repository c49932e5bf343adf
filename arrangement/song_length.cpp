#include "arrangement/song_length.h"

#include "application/document.h"
#include "audio/transport.h"

#include <cmath>
#include <cstdio>

namespace event_surface {

std::string calc_displayed_song_length(const Application::Document& song)
{
    const double tempo = song.transport->bpm.load();
    const double beats = song.endBeats.load() - song.startBeats.load();
    const long seconds = tempo > 0 && beats > 0 ? std::lround(std::floor(beats * 60.0 / tempo)) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
    return text;
}

} // namespace event_surface
