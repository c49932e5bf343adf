#version 150 core
#extension GL_ARB_explicit_attrib_location : require
// One half of a waveform row: params are (start, +1 upper or -1 lower half, span, 0)
// in fractions of the waveform texture's width; row is the texture row.
uniform mat3 pt_to_ndc;
layout(location = 0) in vec4 quad;
layout(location = 1) in vec4 params;
layout(location = 2) in vec4 color;
layout(location = 3) in int row;
out vec2 v_corner;
out float v_u;
out float v_half;
out vec4 v_color;
flat out int v_row;
// Corner of the instanced four-vertex strip: (0, 0), (1, 0), (0, 1), (1, 1).
vec2 corner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)); }
vec4 to_clip(vec2 p) { return vec4((pt_to_ndc * vec3(p, 1.0)).xy, 0.0, 1.0); }
void main()
{
    vec2 c = corner();
    v_corner = c;
    v_u = params.x + c.x * params.z;
    v_half = params.y;
    v_color = color;
    v_row = row;
    gl_Position = to_clip(quad.xy + c * quad.zw);
}
