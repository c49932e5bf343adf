#include "ui_toolkit/gl_program.h"

#include "base/resources.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kiv::gpu::opengl {
namespace {

std::string read_text(const std::string& path)
{
    if (path.empty())
        return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class GetLength, class GetLog>
std::string info_log(GLuint object, GetLength get_length, GetLog get_log)
{
    GLint length = 0;
    get_length(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(std::size_t(length) + 1, '\0');
    get_log(object, GLsizei(log.size()), nullptr, log.data());
    return log.c_str();
}

} // namespace

std::uint32_t load_gl_program(const std::vector<shader_source>& shaders)
{
    const GLuint program = glCreateProgram();
    std::string name;
    for (const auto& s : shaders)
    {
        name = s.base_name;
        const std::string text = read_text(qv::resource_path(s.base_name, s.extension));
        const GLuint shader = glCreateShader(s.type);
        const char* source = text.c_str();
        const GLint length = GLint(text.size());
        glShaderSource(shader, 1, &source, &length);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE)
            std::fprintf(stderr, "shader %s.%s does not compile: %s\n", s.base_name.c_str(), s.extension.c_str(),
                         info_log(shader, glGetShaderiv, glGetShaderInfoLog).c_str());
        glAttachShader(program, shader);
        // The program keeps the attached shader until it is deleted itself.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
        std::fprintf(stderr, "program %s does not link: %s\n", name.c_str(),
                     info_log(program, glGetProgramiv, glGetProgramInfoLog).c_str());
    return program;
}

void validate_gl_program(std::uint32_t program)
{
    glValidateProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_VALIDATE_STATUS, &ok);
    if (ok != GL_TRUE)
        std::fprintf(stderr, "program %u does not validate: %s\n", program,
                     info_log(program, glGetProgramiv, glGetProgramInfoLog).c_str());
}

} // namespace kiv::gpu::opengl
