#pragma once
// What the renderer needs of the OpenGL context it draws with: a way to make
// it current. The window's GL area and the offscreen context of tests and
// benchmarks implement it in the platform layer. Main thread only.
namespace kiv::gpu::opengl {

class gl_context
{
public:
    virtual ~gl_context() = default;
    /// Makes the context current on the calling thread.
    virtual void make_current() = 0;
};

} // namespace kiv::gpu::opengl
