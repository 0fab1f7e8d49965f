#version 450
// Opaque tile faces: the atlas colour scaled by the corner light.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(location = 0) in vec2 inUv;
layout(location = 1) in float inLight;
layout(location = 0) out vec4 outColor;

void main() {
    vec4 texel = texture(mainTex, inUv);
    outColor = vec4(texel.rgb * inLight, 1.0);
}
