#pragma once
// The desktop session: opening the display and the application's top-level
// window, until the stage draws into it.
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Connects to the display (X11); false when there is none.
bool open_display();

/// Shows an error to the user in a modal message box and waits for it to close.
void show_error(const std::string& title, const std::string& text);

/// The application's one top-level window.
class main_window
{
public:
    /// Opens the window at 1024 x 768; `on_close` runs when the user closes it.
    main_window(const std::string& title, std::function<void()> on_close);
    ~main_window();
    main_window(const main_window&) = delete;
    main_window& operator=(const main_window&) = delete;

    void set_title(const std::string& title);
    std::string title() const;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

} // namespace platform
