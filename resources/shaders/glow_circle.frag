#version 150 core
in vec2 v_point;
in vec2 v_centre;
in vec4 v_color;
in float v_radius;
in float v_thickness;
out vec4 frag_color;
void main()
{
    float d = distance(v_point, v_centre);
    float fall = clamp(1.0 - abs(d - v_radius) / max(v_thickness, 1e-4), 0.0, 1.0);
    frag_color = vec4(v_color.rgb, v_color.a * fall * fall);
}
