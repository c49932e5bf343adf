#include "arrangement/user_questions.h"

#include "ui_toolkit/stage.h"

namespace event_surface {

namespace {

user_answerer& answerer()
{
    static user_answerer installed;
    return installed;
}

} // namespace

int ask_user(kiv::stage& stage, const std::string& title, const std::string& text, kiv::alert_style style,
             const std::vector<std::string>& buttons)
{
    if (buttons.empty())
        return -1;
    if (answerer())
        return answerer()(title, text, buttons);
    int answer = int(buttons.size()) - 1;
    stage.show_alert(title, text, style, buttons, [&](kiv::alert_button button) {
        const int index = button - kiv::first_alert_button;
        if (index >= 0 && index < int(buttons.size()))
            answer = index;
    });
    return answer;
}

void forget_keys_before_panel(kiv::stage& stage)
{
    stage.reset_keyboard_state();
}

void set_user_answerer(user_answerer a) { answerer() = std::move(a); }

} // namespace event_surface
