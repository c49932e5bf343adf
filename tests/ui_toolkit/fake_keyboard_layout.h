#pragma once
// A keyboard layout given as a table, installed for one test's scope.
#include "ui_toolkit/keyboard_layout.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace kiv::test {

/// Types the table's text for a key (nothing for keys it lacks); the keys in
/// `dead` are dead keys.
class fake_keyboard_layout final : public keyboard_layout
{
public:
    fake_keyboard_layout(std::map<key_code, std::string> keys, std::set<key_code> dead = {})
        : keys_(std::move(keys)), dead_(std::move(dead))
    {
    }

    std::string translate(key_code code, std::uint32_t, std::uint32_t& dead_key_state) const override
    {
        if (dead_.count(code) != 0)
        {
            dead_key_state = static_cast<std::uint32_t>(code) + 1;
            return {};
        }
        const auto found = keys_.find(code);
        return found != keys_.end() ? found->second : std::string();
    }
    std::string spacing_mark(std::uint32_t) const override { return {}; }

private:
    std::map<key_code, std::string> keys_;
    std::set<key_code> dead_;
};

/// Installs a layout until the end of the scope, then the built-in US layout again.
class scoped_keyboard_layout
{
public:
    explicit scoped_keyboard_layout(std::shared_ptr<const keyboard_layout> layout)
    {
        install_keyboard_layout(std::move(layout));
    }
    ~scoped_keyboard_layout() { install_keyboard_layout(std::make_shared<us_keyboard_layout>()); }
    scoped_keyboard_layout(const scoped_keyboard_layout&) = delete;
    scoped_keyboard_layout& operator=(const scoped_keyboard_layout&) = delete;
};

} // namespace kiv::test
