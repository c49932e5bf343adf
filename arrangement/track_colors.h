#pragma once
// Track colours made from the track names and the lane order: up to eight
// tracks get evenly spaced hues; with more, tracks with similar names are
// grouped into eight bands of hues.
#include <string>
#include <vector>

namespace Application { class Document; }
namespace Audio { class Track; }

namespace event_surface {

/// The hue (0 to 1) of every lane's track, in lane order, from the song's
/// track names in song order; empty when nothing is to change (one lane or none).
std::vector<double> track_hues(const std::vector<std::string>& songNames, const std::vector<std::string>& laneNames);

/// Gives the lanes' tracks their hues, leaving a colour whose hue is within
/// 0.01 of its new one; true when a colour changed. Main thread.
bool recompute_track_colors(Application::Document& song, const std::vector<Audio::Track*>& lanes);

} // namespace event_surface
