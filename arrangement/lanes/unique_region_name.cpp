#include "arrangement/lanes/unique_region_name.h"

#include "model/region.h"

#include <algorithm>
#include <regex>

namespace event_surface {

std::string find_unique_name(const region_list_t& others, const std::string& name)
{
    const auto isFree = [&](const std::string& candidate) {
        return std::none_of(others.begin(), others.end(), [&](const auto& region) { return region->name() == candidate; });
    };
    if (isFree(name))
        return name;
    static const std::regex numbered("^(.*)[ ](\\d+)$");
    std::smatch match;
    const std::string base = std::regex_match(name, match, numbered) ? match[1].str() : name;
    // Numbering starts at 1 whatever number the clashing name had.
    for (unsigned long n = 1;; ++n)
    {
        auto candidate = base + " " + std::to_string(n);
        if (isFree(candidate))
            return candidate;
    }
}

} // namespace event_surface
