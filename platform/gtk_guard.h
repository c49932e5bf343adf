#pragma once
// No C++ exception may cross into GTK: every signal handler of the stage's
// window runs its work through `guarded`, which hands exceptions to the
// stage's exception handler. Main thread.
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <cstdio>
#include <exception>

namespace platform {

template <class F>
void guarded(kiv::stage& stage, F&& f) noexcept
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        try
        {
            stage.report_exception(e);
        }
        catch (...)
        {
            std::fprintf(stderr, "an exception handler failed while handling: %s\n", e.what());
        }
    }
    catch (...)
    {
        std::fprintf(stderr, "an unknown exception reached the window\n");
    }
}

} // namespace platform
