#include "ui_toolkit/keyboard_layout.h"

#include "ui_toolkit/key_code_map.h"

namespace kiv {
namespace {

std::shared_ptr<const keyboard_layout>& installed_layout()
{
    static std::shared_ptr<const keyboard_layout> layout;
    return layout;
}

} // namespace

void set_keyboard_layout(std::shared_ptr<const keyboard_layout> layout)
{
    installed_layout() = std::move(layout);
}

std::shared_ptr<const keyboard_layout> current_keyboard_layout()
{
    return installed_layout();
}

std::string local_char(key_code code)
{
    if (const auto layout = installed_layout())
        if (auto text = layout->key_text(code); text && !text->empty())
            return std::move(*text);
    const auto& names = key_code_map().left;
    const auto found = names.find(code);
    return found != names.end() ? found->second : std::string();
}

} // namespace kiv
