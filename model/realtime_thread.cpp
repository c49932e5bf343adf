#include "model/realtime_thread.h"

namespace Utility {

namespace {
thread_local bool realtime = false;
}

bool isRealtimeThread() noexcept
{
    return realtime;
}

RealtimeScope::RealtimeScope() noexcept : previous_(realtime)
{
    realtime = true;
}

RealtimeScope::~RealtimeScope()
{
    realtime = previous_;
}

} // namespace Utility
