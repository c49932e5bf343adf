#version 150 core
uniform sampler2D img_sampler;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag_color;
// The tint replaces the sprite's colour and keeps its shape.
void main() { frag_color = vec4(v_color.rgb, v_color.a * texture(img_sampler, v_uv).a); }
