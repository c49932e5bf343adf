#version 150 core
#extension GL_ARB_explicit_attrib_location : require
uniform mat3 pt_to_ndc;
// The part of a disc that lies inside the quad.
layout(location = 0) in vec4 quad;
layout(location = 1) in vec2 centre;
layout(location = 2) in vec4 color;
layout(location = 3) in float radius;
out vec2 v_point;
out vec2 v_centre;
out vec4 v_color;
out float v_radius;

// Corner of the instanced four-vertex strip: (0, 0), (1, 0), (0, 1), (1, 1).
vec2 corner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)); }
vec4 to_clip(vec2 p) { return vec4((pt_to_ndc * vec3(p, 1.0)).xy, 0.0, 1.0); }
void main()
{
    vec2 p = quad.xy + corner() * quad.zw;
    v_point = p;
    v_centre = centre;
    v_color = color;
    v_radius = radius;

    gl_Position = to_clip(p);
}
