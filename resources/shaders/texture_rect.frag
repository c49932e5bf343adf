#version 150 core
uniform sampler2D img_sampler;
in vec2 v_uv;
out vec4 frag_color;
void main() { frag_color = texture(img_sampler, v_uv); }
