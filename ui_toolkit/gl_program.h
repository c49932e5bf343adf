#pragma once
// Building the renderer's shader programs from the resource folder's files.
#include <cstdint>
#include <string>
#include <vector>

namespace kiv::gpu::opengl {

struct shader_source
{
    /// GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    std::uint32_t type = 0;
    /// The resource name and its type ("fill_rect", "vert").
    std::string base_name;
    std::string extension;
};

/// Compiles the shaders (a missing file compiles as empty text) and links them;
/// returns the program name whether or not it linked. Failures go to standard
/// error with the compiler's log, then drawing goes on.
std::uint32_t load_gl_program(const std::vector<shader_source>& shaders);

/// Validates the program against the current state; a failure's log goes to standard error.
void validate_gl_program(std::uint32_t program);

} // namespace kiv::gpu::opengl
