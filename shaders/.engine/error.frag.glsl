#version 450
#extension GL_GOOGLE_include_directive : require
// ORV_MISC in a set of its own: the pipeline's shared set, written by the engine every frame.
layout(set = 3, binding = 0) uniform ORV_MISC {
    float time;  // seconds, wraps at 65536
    float unused;
    vec2 resolution;  // main window framebuffer, pixels
} misc;

layout(location = 0) out vec4 outColor;

void main() {
    const float cell = 16.0;  // pixels
    vec2 cellIndex = floor((gl_FragCoord.xy + vec2(misc.time * 8.0)) / cell);
    bool odd = mod(cellIndex.x + cellIndex.y, 2.0) >= 1.0;
    outColor = odd ? vec4(1.0, 0.0, 1.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
