#version 450
// The target's fade column: the fade picture tinted, thinner the more the camera looks down.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(push_constant) uniform Push {
    vec4 color;          // linear tint
    float cameraAngle;   // 0 level .. 1 straight down
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec4 texel = texture(mainTex, inUv) * push.color;
    outColor = vec4(texel.rgb, texel.a * (1.0 - 0.5 * push.cameraAngle));
}
