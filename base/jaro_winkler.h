#pragma once
// How alike two names are, for grouping tracks with similar names.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace Utility {

/// The Jaro-Winkler similarity (prefix scale 0.1, at most four prefix
/// characters): 1 for equal strings, 0 for strings with nothing in common or
/// an empty one. Called a distance for historical reasons.
template <class String>
double jaro_winkler_distance(const String& a, const String& b)
{
    if (a.empty() || b.empty())
        return 0.0;
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;
    std::vector<bool> matchedA(a.size(), false), matchedB(b.size(), false);
    std::size_t matches = 0;
    for (std::size_t j = 0; j < b.size(); ++j)
    {
        const std::size_t from = j > window ? j - window : 0;
        const std::size_t to = std::min(a.size(), j + window + 1);
        for (std::size_t i = from; i < to; ++i)
            if (!matchedA[i] && a[i] == b[j])
            {
                matchedA[i] = matchedB[j] = true;
                ++matches;
                break;
            }
    }
    if (matches == 0)
        return 0.0;
    std::size_t halfTranspositions = 0;
    for (std::size_t i = 0, j = 0; j < b.size(); ++j)
    {
        if (!matchedB[j])
            continue;
        while (!matchedA[i])
            ++i;
        if (a[i] != b[j])
            ++halfTranspositions;
        ++i;
    }
    const double m = static_cast<double>(matches);
    const double t = static_cast<double>(halfTranspositions / 2);
    const double jaro = (m / static_cast<double>(b.size()) + m / static_cast<double>(a.size()) + (m - t) / m) / 3.0;
    std::size_t prefix = 0;
    while (prefix < 4 && prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    return jaro + 0.1 * static_cast<double>(prefix) * (1.0 - jaro);
}

} // namespace Utility
