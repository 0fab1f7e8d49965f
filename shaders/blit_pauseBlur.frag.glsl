#version 450
#extension GL_GOOGLE_include_directive : require
// The pause blur: a 9-tap box blur whose radius grows with "strength" (0..1), multiplied by
// "tint" (white at strength 0).
#include "Blit.inc"

layout(push_constant) uniform Push {
    vec4 tint;       // linear
    float strength;  // 0..1
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

const float kMaxRadius = 4.0;  // pixels

void main() {
    vec2 uv = SourceUv(inUv);
    vec2 step = push.strength * kMaxRadius / blit.blitSize;
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) sum += texture(ORV_BLIT_SAMPLER, uv + vec2(x, y) * step).rgb;
    outColor = vec4(sum / 9.0 * push.tint.rgb, 1.0);
}
