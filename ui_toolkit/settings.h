#pragma once
// Process-wide display switches that every node look and toolkit animation
// reads each frame. Written and read on the main thread; the application sets
// them at start-up from the stored settings and the preferences change them.
namespace settings {

/// The glow effect of node looks ("neonGlow").
inline bool glow_enabled = true;

/// The display runs at the limited frame rate ("fpsLimited"); animations then
/// take bigger steps per frame so that they last as long.
inline bool fps_limited = true;

} // namespace settings
