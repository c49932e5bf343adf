#pragma once
// Marks the threads that must never wait or grow memory pools: the audio
// device's thread while it runs a block.

namespace Utility {

/// True on a thread inside a RealtimeScope.
bool isRealtimeThread() noexcept;

/// Marks the current thread as real-time for its lifetime.
class RealtimeScope
{
public:
    RealtimeScope() noexcept;
    ~RealtimeScope();
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;

private:
    bool previous_;
};

} // namespace Utility
