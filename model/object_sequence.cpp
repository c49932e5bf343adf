#include "model/object_sequence.h"

#include <algorithm>
#include <regex>

namespace Score::detail {

std::string unique_sequence_name(Application::Object* child, const std::string& name,
                                 const std::vector<const Application::Object*>& members)
{
    const auto isFree = [&](const std::string& candidate) {
        return std::none_of(members.begin(), members.end(), [&](const Application::Object* member) {
            return member != child && member->name() == candidate;
        });
    };
    if (isFree(name))
        return name;
    static const std::regex numbered("^(.*)[ ](\\d+)$");
    std::smatch match;
    const std::string base = std::regex_match(name, match, numbered) ? match[1].str() : name;
    if (isFree(base))
        return base;
    for (unsigned long n = 1;; ++n)
    {
        auto candidate = base + " " + std::to_string(n);
        if (isFree(candidate))
            return candidate;
    }
}

} // namespace Score::detail
