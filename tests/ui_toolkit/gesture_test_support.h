#pragma once
// Key events and handler logs for the gesture machine and recogniser tests.
#include "ui_toolkit/event.h"
#include "ui_toolkit/menu_item.h"

#include <string>
#include <vector>

namespace kiv::test {

inline event key(event_type type, key_code code, bool repeat = false)
{
    event e;
    e.type = type;
    e.key_code = code;
    e.repeat = repeat;
    return e;
}
inline event down(key_code code) { return key(event_type::key_down, code); }
inline event up(key_code code) { return key(event_type::key_up, code); }
inline event auto_repeat(key_code code) { return key(event_type::key_down, code, true); }

/// What handlers were called with, in order, as short texts.
struct handler_log
{
    std::vector<std::string> calls;

    plain_action plain(std::string name)
    {
        return [this, name] { calls.push_back(name); };
    }
    integer_action integer(std::string name)
    {
        return [this, name](int value) { calls.push_back(name + " " + std::to_string(value)); };
    }
    /// Logs "name kind/value/step/repeat" and answers the state's own kind.
    gesture_step stepper(std::string name)
    {
        return [this, name](handler::state s) {
            calls.push_back(name + " " + std::to_string(s.kind) + "/" + std::to_string(s.value) + "/"
                            + std::to_string(s.step) + "/" + std::to_string(s.repeat));
            return s;
        };
    }
    std::vector<std::string> take()
    {
        auto taken = std::move(calls);
        calls.clear();
        return taken;
    }
};

} // namespace kiv::test
