#version 450
// The player's sprite: texels below half alpha are cut out, so the depth buffer keeps the shape.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec4 texel = texture(mainTex, inUv);
    if (texel.a < 0.5) discard;
    outColor = texel;
}
