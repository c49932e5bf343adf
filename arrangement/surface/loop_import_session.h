#pragma once
// One loop import in flight: the failures its parts report from any thread,
// and the parts still running. When the last part ends, the main thread
// names every failure in one alert. Parts end however they end (a part that
// throws still ends), so the alert always comes and never twice.
#include "arrangement/surface/file_failures.h"

#include <atomic>
#include <memory>

namespace kiv {
class stage;
}

namespace event_surface {

class loop_import_session : public std::enable_shared_from_this<loop_import_session>
{
public:
    /// Main thread.
    explicit loop_import_session(kiv::stage& stage);

    /// Main thread, before any part runs: `n` more parts to wait for.
    void expect(int n);
    /// Any thread: one part ended; after the last, the alert is handed to the main queue.
    void part_done();

    file_failure_list failures;

    /// Ends a part when it goes, however the part ends.
    struct part_guard
    {
        std::shared_ptr<loop_import_session> session;
        ~part_guard()
        {
            if (session)
                session->part_done();
        }
    };

private:
    void report_();

    kiv::stage* stage_;
    std::atomic<int> parts_ { 0 };
};

/// The alert's title and the line before the list of failed files.
inline constexpr const char* import_failure_title = "Import Problems";
inline constexpr const char* import_failure_intro = "These files could not be imported:";

/// Names the failures in one alert (nothing without failures). Main thread.
void show_import_failures(kiv::stage& stage, const std::vector<file_failure>& failures);

} // namespace event_surface
