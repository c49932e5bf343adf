#version 150 core
#extension GL_ARB_explicit_attrib_location : require
// A glow strip 2 x thickness across, brightest on its centre line.
uniform mat3 pt_to_ndc;
layout(location = 0) in vec4 quad;
layout(location = 1) in vec4 color;
layout(location = 2) in float thickness;
out vec4 v_color;
out float v_across;
out float v_centre;
out float v_thickness;
// Corner of the instanced four-vertex strip: (0, 0), (1, 0), (0, 1), (1, 1).
vec2 corner() { return vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)); }
vec4 to_clip(vec2 p) { return vec4((pt_to_ndc * vec3(p, 1.0)).xy, 0.0, 1.0); }
void main()
{
    vec2 p = quad.xy + corner() * quad.zw;
    v_color = color;
    v_across = p.y;
    v_centre = quad.y + thickness;
    v_thickness = thickness;
    gl_Position = to_clip(p);
}
