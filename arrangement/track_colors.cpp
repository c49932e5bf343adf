#include "arrangement/track_colors.h"

#include "application/document.h"
#include "audio/track.h"
#include "base/jaro_winkler.h"
#include "ui_toolkit/color.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace event_surface {

namespace {

constexpr std::size_t groupsOfHues = 8;

/// 1 - similarity of two names, each ordered pair computed at most once: the
/// clustering asks for the same pairs on every merge.
class name_distances
{
public:
    explicit name_distances(const std::vector<std::string>& names) : names_(names)
    {
        for (std::size_t i = 0; i < names.size(); ++i)
            index_.emplace(names[i], i);
        known_.assign(names.size() * names.size(), unknown_);
    }

    std::size_t index_of(const std::string& name) const { return index_.at(name); }

    double operator()(std::size_t x, std::size_t y)
    {
        double& d = known_[x * names_.size() + y];
        if (d == unknown_)
            d = 1.0 - Utility::jaro_winkler_distance(names_[x], names_[y]);
        return d;
    }

private:
    static constexpr double unknown_ = -1.0;
    const std::vector<std::string>& names_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<double> known_;
};

/// A group of names. The summation order of the average distances follows the
/// hash set's order, so the names stay in a hash set and `order` mirrors it.
struct Group
{
    std::unordered_set<std::string> names;
    std::vector<std::size_t> order;

    void reindex(const name_distances& distances)
    {
        order.clear();
        for (const auto& name : names)
            order.push_back(distances.index_of(name));
    }
};

/// Average-linkage clustering down to eight groups; a group keeps the place of its earliest name.
std::vector<Group> groupedNames(const std::vector<std::string>& names)
{
    name_distances distances(names);
    std::vector<Group> groups;
    for (const auto& name : names)
    {
        groups.push_back({ { name }, {} });
        groups.back().reindex(distances);
    }
    while (groups.size() > groupsOfHues)
    {
        std::size_t bestI = 0, bestJ = 1;
        double best = 0.0;
        bool first = true;
        for (std::size_t i = 0; i < groups.size(); ++i)
            for (std::size_t j = i + 1; j < groups.size(); ++j)
            {
                double sum = 0.0;
                for (const std::size_t x : groups[i].order)
                    for (const std::size_t y : groups[j].order)
                        sum += distances(x, y);
                const double average = sum / static_cast<double>(groups[i].order.size() * groups[j].order.size());
                if (first || average < best)
                {
                    best = average;
                    bestI = i;
                    bestJ = j;
                    first = false;
                }
            }
        groups[bestI].names.insert(groups[bestJ].names.begin(), groups[bestJ].names.end());
        groups[bestI].reindex(distances);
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
        const auto found = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.names.count(name) > 0; });
        // A lane whose track the song does not list keeps to the first band.
        const std::size_t g = found != groups.end() ? static_cast<std::size_t>(found - groups.begin()) : 0;
        hues.push_back(std::fmod(counters[g] + 0.05 + static_cast<double>(g) * band, 1.0));
        if (groups[g].names.size() > 1)
            counters[g] += spread / static_cast<double>(groups[g].names.size() - 1);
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
