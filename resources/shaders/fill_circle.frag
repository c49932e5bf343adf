#version 150 core
uniform float pt_to_px;
in vec2 v_point;
in vec2 v_centre;
in vec4 v_color;
in float v_radius;
out vec4 frag_color;
void main()
{
    // Half a pixel of smoothing either side of the edge.
    float d = distance(v_point, v_centre);
    float cover = clamp((v_radius - d) * pt_to_px + 0.5, 0.0, 1.0);
    frag_color = vec4(v_color.rgb, v_color.a * cover);
}
