#version 150 core
uniform sampler2D sdf_sampler;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
void main()
{
    // The distance field's edge is at one half; smooth over about one pixel.
    float distance = texture(sdf_sampler, v_uv).r;
    float width = max(fwidth(distance) * 0.75, 1e-3);
    float cover = smoothstep(0.5 - width, 0.5 + width, distance);
    frag_color = vec4(v_color.rgb, v_color.a * cover);
}
