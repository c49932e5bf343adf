#pragma once
// Plug-in editors draw with OpenGL on the main thread, and leave another
// context current (or none) when they return. GDK remembers the context it
// made current last and skips making it current again, so the stage's next
// frame would draw without its context ("fb setup not supported", then an
// abort in the GL dispatcher). A guard around code that may run a plug-in's
// editor makes GDK forget its context when the thread's current one changed
// meanwhile; the next frame then makes it current properly. Main thread.
// Such code: making and deleting an editor, and the audio library's timers
// and window events, from which an editor draws.

namespace platform {

class foreign_gl_guard
{
public:
    foreign_gl_guard();
    ~foreign_gl_guard();
    foreign_gl_guard(const foreign_gl_guard&) = delete;
    foreign_gl_guard& operator=(const foreign_gl_guard&) = delete;

private:
    const void* before_ = nullptr;
    bool watching_ = false;
};

} // namespace platform
