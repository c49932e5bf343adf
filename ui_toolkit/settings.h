#pragma once
// Process-wide display switches that every node look and toolkit animation
// reads each frame. The application sets them at start-up from the stored
// settings and the preferences change them, on the main thread.
#include <atomic>

namespace settings {

/// The glow effect of node looks ("neonGlow").
inline bool glow_enabled = true;

/// The display runs at the limited frame rate ("fpsLimited"); animations then
/// take bigger steps per frame so that they last as long. Atomic: the frame
/// clock may read it on a thread of its own.
inline std::atomic<bool> fps_limited {true};

} // namespace settings
