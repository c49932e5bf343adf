#include "arrangement/track_colors.h"

#include "application/document.h"
#include "arrangement/jaro_winkler.h"
#include "audio/track.h"
#include "ui_toolkit/color.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace event_surface {

namespace {

constexpr std::size_t groupsOfHues = 8;

using Group = std::unordered_set<std::string>;

/// Average-linkage clustering down to eight groups; a group keeps the place of its earliest name.
std::vector<Group> groupedNames(const std::vector<std::string>& names)
{
    std::vector<Group> groups;
    for (const auto& name : names)
        groups.push_back({ name });
    while (groups.size() > groupsOfHues)
    {
        std::size_t bestI = 0, bestJ = 1;
        double best = 0.0;
        bool first = true;
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (std::size_t j = i + 1; j < groups.size(); ++j)
            {
                double sum = 0.0;
                for (const auto& x : groups[i])
                    for (const auto& y : groups[j])
                        sum += 1.0 - Utility::jaro_winkler_distance(x, y);
                const double average = sum / static_cast<double>(groups[i].size() * groups[j].size());
                if (first || average < best)
                {
                    best = average;
                    bestI = i;
                    bestJ = j;
                    first = false;
                }
            }
        groups[bestI].insert(groups[bestJ].begin(), groups[bestJ].end());
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(bestJ));
    }
    return groups;
}

} // namespace

std::vector<double> track_hues(const std::vector<std::string>& songNames, const std::vector<std::string>& laneNames)
{
    const auto groups = groupedNames(songNames);
    const std::size_t n = laneNames.empty() ? 0 : std::min(groups.size(), laneNames.size() - 1);
    if (n == 0)
        return {};
    const double band = 0.9 / static_cast<double>(n);
    const double spread = 0.225 / static_cast<double>(n);
    std::vector<double> counters(groups.size(), 0.0);
    std::vector<double> hues;
    for (const auto& name : laneNames)
    {
        const auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.count(name) > 0; });
        // A lane whose track the song does not list keeps to the first band.
        const std::size_t g = found != groups.end() ? static_cast<std::size_t>(found - groups.begin()) : 0;
        hues.push_back(std::fmod(counters[g] + 0.05 + static_cast<double>(g) * band, 1.0));
        if (groups[g].size() > 1)
            counters[g] += spread / static_cast<double>(groups[g].size() - 1);
    }
    return hues;
}

bool recompute_track_colors(Application::Document& song, const std::vector<Audio::Track*>& lanes)
{
    std::vector<std::string> songNames;
    {
        std::lock_guard lock(song.tracks.mutex);
        for (const auto& track : song.tracks)
            songNames.push_back(std::string(track->name()));
    }
    std::vector<std::string> laneNames;
    for (const Audio::Track* track : lanes)
        laneNames.push_back(std::string(track->name()));
    const auto hues = track_hues(songNames, laneNames);
    bool changed = false;
    for (std::size_t i = 0; i < hues.size(); ++i)
    {
        const double old = std::fmod(kiv::color(lanes[i]->color.load()).hue(), 1.0);
        if (std::abs(hues[i] - old) > 0.01)
        {
            lanes[i]->hue(hues[i]);
            changed = true;
        }
    }
    return changed;
}

} // namespace event_surface
