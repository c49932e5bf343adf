#include "ui_toolkit/local_char.h"

#include "ui_toolkit/key_code_map.h"
#include "ui_toolkit/keyboard_layout.h"

namespace kiv {

std::string local_char(key_code code)
{
    // A fresh dead-key state each time: a dead key types nothing and falls back to its name.
    std::uint32_t dead_key_state = 0;
    auto typed = current_keyboard_layout().translate(code, 0, dead_key_state);
    if (!typed.empty())
        return typed;
    const auto& names = key_code_map().left;
    const auto found = names.find(code);
    return found != names.end() ? found->second : std::string();
}

} // namespace kiv
