#include "arrangement/surface/loop_import_session.h"

#include "arrangement/user_questions.h"
#include "base/dispatch.h"

namespace event_surface {

loop_import_session::loop_import_session(kiv::stage& stage) : stage_(&stage) {}

void loop_import_session::expect(int n) { parts_.fetch_add(n); }

void loop_import_session::part_done()
{
    if (parts_.fetch_sub(1) != 1)
        return;
    (void)ns::async_queue(ns::main_queue(), [self = shared_from_this()] { self->report_(); });
}

void loop_import_session::report_() { show_import_failures(*stage_, failures.failures()); }

void show_import_failures(kiv::stage& stage, const std::vector<file_failure>& failures)
{
    if (failures.empty())
        return;
    (void)ask_user(stage, import_failure_title, failure_alert_text(import_failure_intro, failures),
                   kiv::alert_style::warning, { "OK" });
}

} // namespace event_surface
