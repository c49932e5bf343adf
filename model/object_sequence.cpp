#include "model/object_sequence.h"

#include <algorithm>
#include <regex>

namespace Score::detail {

namespace {

template <class IsFree>
std::string firstFree(const std::string& name, IsFree&& isFree)
{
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

} // namespace

std::string unique_sequence_name(Application::Object* child, const std::string& name,
                                 const std::vector<const Application::Object*>& members)
{
    return firstFree(name, [&](const std::string& candidate) {
        return std::none_of(members.begin(), members.end(), [&](const Application::Object* member) {
            return member != child && member->name() == candidate;
        });
    });
}

std::string unique_sequence_name(const std::string& name, const std::vector<std::string>& earlier)
{
    return firstFree(name, [&](const std::string& candidate) {
        return std::find(earlier.begin(), earlier.end(), candidate) == earlier.end();
    });
}

} // namespace Score::detail
