#pragma once
// Asking the user from the arrangement's commands: one modal alert, the
// answer as the pressed button's index. Tests answer in its place. Main thread.
#include "ui_toolkit/alert.h"

#include <functional>
#include <string>
#include <vector>

namespace kiv {
class stage;
}

namespace event_surface {

/// Shows the alert and returns the index of the pressed button (0 for the
/// first); closing it any other way answers the last button.
int ask_user(kiv::stage& stage, const std::string& title, const std::string& text, kiv::alert_style style,
             const std::vector<std::string>& buttons);

/// Before a file panel takes the keyboard: the shortcut recogniser forgets
/// the keys of the command that opened it, and the remembered modifiers go.
void forget_keys_before_panel(kiv::stage& stage);

/// For tests: answers every ask_user in place of the alert. Empty for the real alert.
using user_answerer = std::function<int(const std::string& title, const std::string& text,
                                        const std::vector<std::string>& buttons)>;
void set_user_answerer(user_answerer answerer);

} // namespace event_surface
