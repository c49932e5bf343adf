#version 150 core
uniform float pt_to_px;
in vec2 v_point;
in vec2 v_centre;
in vec4 v_color;
in float v_radius;
in float v_width;
out vec4 frag_color;
void main()
{
    float d = distance(v_point, v_centre);
    float outer = clamp((v_radius - d) * pt_to_px + 0.5, 0.0, 1.0);
    float inner = clamp((v_radius - v_width - d) * pt_to_px + 0.5, 0.0, 1.0);
    frag_color = vec4(v_color.rgb, v_color.a * (outer - inner));
}
