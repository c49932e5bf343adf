#version 150 core
#extension GL_ARB_explicit_attrib_location : require
// Indexed coloured triangles.
uniform mat3 pt_to_ndc;
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
out vec4 v_color;
void main()
{
    v_color = color;
    gl_Position = vec4((pt_to_ndc * vec3(position, 1.0)).xy, 0.0, 1.0);
}
