#version 450
// Tile block faces: the atlas colour scaled by the chunk's light.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(location = 0) in vec2 inUv;
layout(location = 1) in float inLight;
layout(location = 0) out vec4 outColor;

void main() {
    outColor = vec4(texture(mainTex, inUv).rgb * inLight, 1.0);
}
