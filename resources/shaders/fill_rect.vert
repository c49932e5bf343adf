#version 150 core
#extension GL_ARB_explicit_attrib_location : require
// A filled rectangle per instance.
uniform mat3 pt_to_ndc;
layout(location = 0) in vec4 quad;
layout(location = 1) in vec4 color;
out vec4 v_color;
// Corner of the instanced four-vertex strip: (0, 0), (1, 0), (0, 1), (1, 1).
vec2 corner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)); }
vec4 to_clip(vec2 p) { return vec4((pt_to_ndc * vec3(p, 1.0)).xy, 0.0, 1.0); }
void main()
{
    v_color = color;
    gl_Position = to_clip(quad.xy + corner() * quad.zw);
}
