#version 150 core
in vec4 v_color;
in float v_across;
in float v_centre;
in float v_thickness;
out vec4 frag_color;
void main()
{
    float fall = clamp(1.0 - abs(v_across - v_centre) / max(v_thickness, 1e-4), 0.0, 1.0);
    frag_color = vec4(v_color.rgb, v_color.a * fall * fall);
}
