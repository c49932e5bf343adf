#version 150 core
uniform sampler2D wave_sampler;
in vec2 v_corner;
in float v_u;
in float v_half;
in vec4 v_color;
flat in int v_row;
out vec4 frag_color;
void main()
{
    ivec2 size = textureSize(wave_sampler, 0);
    int column = clamp(int(v_u * float(size.x)), 0, size.x - 1);
    float level = texelFetch(wave_sampler, ivec2(column, v_row), 0).r;
    // The upper half grows up from its bottom edge, the lower half down from its top edge.
    float from_centre = v_half > 0.0 ? 1.0 - v_corner.y : v_corner.y;
    if (from_centre > level)
        discard;
    frag_color = v_color;
}
