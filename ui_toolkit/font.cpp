#include "ui_toolkit/font.h"

#include <cctype>
#include <locale>

namespace kiv::font {
namespace {

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    const std::locale locale;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(a[i], locale) != std::toupper(b[i], locale))
            return false;
    return true;
}

} // namespace

const font_descr_t* library_t::find_font(std::string_view name) const noexcept
{
    for (const auto& f : pack.fonts)
    {
        if (f.family.size() + 1 + f.style.size() != name.size())
            continue;
        if (same_ignoring_case(f.family, name.substr(0, f.family.size())) && name[f.family.size()] == ' '
            && same_ignoring_case(f.style, name.substr(f.family.size() + 1)))
            return &f;
    }
    return nullptr;
}

} // namespace kiv::font
