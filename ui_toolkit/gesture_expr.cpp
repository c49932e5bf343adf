#include "ui_toolkit/gesture_expr.h"

#include "ui_toolkit/key_code_map.h"

namespace kiv::gesture {
namespace {

std::string key_name(key_code code)
{
    const auto& names = key_code_map().left;
    const auto found = names.find(code);
    return found != names.end() ? found->second : "#" + std::to_string(static_cast<int>(code));
}

std::string wrap(const char* kind, const std::string& inside)
{
    return std::string(kind) + "(" + inside + ")";
}

} // namespace

std::string to_debug_string(const expr& e)
{
    struct printer
    {
        std::string operator()(key_code code) const { return key_name(code); }
        std::string operator()(const std::string& path) const { return wrap("string", "\"" + path + "\""); }
        std::string operator()(const expr::any_key_code&) const { return "any"; }
        std::string operator()(const expr::compound& c) const
        {
            return wrap("compound", key_name(c.key) + ", " + to_debug_string(*c.rest));
        }
        std::string operator()(const expr::negated& n) const { return wrap("negated", to_debug_string(*n.inner)); }
        std::string operator()(const expr::sequential& s) const
        {
            return wrap("sequential", to_debug_string(*s.first) + ", " + to_debug_string(*s.second));
        }
        std::string operator()(const expr::alternative& a) const
        {
            return wrap("alternative", to_debug_string(*a.first) + ", " + to_debug_string(*a.second));
        }
        std::string operator()(const expr::repeated& r) const { return wrap("repeated", to_debug_string(*r.inner)); }
        std::string operator()(const expr::hidden& h) const { return wrap("hidden", to_debug_string(*h.inner)); }
    };
    return std::visit(printer {}, e.value);
}

} // namespace kiv::gesture
