#pragma once
// The main thread's loop: the GLib main loop, with the audio library's
// message thread bound to the same thread. The library's messages, timers and
// file-descriptor callbacks are dispatched from GLib through their file
// descriptors, and so is the main queue of ns::async_queue; both keep running
// inside nested loops (modal dialogs, menus).
#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class main_loop
{
public:
    /// Initialises the audio library's message manager on the calling thread,
    /// which becomes the main thread. One instance per process at a time.
    main_loop();
    ~main_loop();
    main_loop(const main_loop&) = delete;
    main_loop& operator=(const main_loop&) = delete;

    /// Runs until quit() is called.
    void run();
    /// Makes run() return; callable from any thread.
    void quit();
    /// Runs the loop until `done` answers true or the timeout passes; true when done.
    bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    /// Dispatches what is ready without waiting.
    void run_pending();

    /// The running instance, or null.
    static main_loop* instance() noexcept;

private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

/// Runs `handler` on the main loop whenever SIGTERM or SIGINT arrives (a
/// desktop logging out, Ctrl+C in a terminal); it is expected to end the run.
void on_termination_signals(std::function<void()> handler);

} // namespace platform
