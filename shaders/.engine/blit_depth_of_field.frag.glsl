#version 450
#extension GL_GOOGLE_include_directive : require
// Depth of field: focus on what lies at the centre of the view; texels nearer or farther blur
// with a 13-tap disc whose radius grows with their distance from the focal plane.
// A material may set the focus itself: "focalPoint" (view-space units, above 0) and "strength"
// (0..10, the largest blur radius as a share of 10); both left at 0 keep the automatic focus.
#include "Blit.inc"
layout(set = 2, binding = 2) uniform sampler2D ORV_BLIT_DEPTH;

layout(push_constant) uniform Push {
    float focalPoint;
    float strength;
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

const float kMaxRadius = 6.0;     // pixels
const float kFocusRange = 4.0;    // view-space units around the focal plane kept sharp
const vec2 kDisc[12] = vec2[](vec2(1, 0), vec2(0.5, 0.866), vec2(-0.5, 0.866), vec2(-1, 0), vec2(-0.5, -0.866),
                              vec2(0.5, -0.866), vec2(0.5, 0), vec2(0.25, 0.433), vec2(-0.25, 0.433),
                              vec2(-0.5, 0), vec2(-0.25, -0.433), vec2(0.25, -0.433));

// View-space distance of a depth-buffer value (perspective, depth 0..1).
float LinearDepth(float depth) {
    float near = blit.nearFar.x, far = blit.nearFar.y;
    return near * far / max(far - depth * (far - near), 1e-6);
}

void main() {
    vec2 uv = SourceUv(inUv);
    bool set = push.focalPoint > 0.0;
    float focus = set ? push.focalPoint : LinearDepth(texture(ORV_BLIT_DEPTH, SourceUv(vec2(0.5))).r);
    float maxRadius = set ? kMaxRadius * clamp(push.strength, 0.0, 10.0) / 10.0 : kMaxRadius;
    float here = LinearDepth(texture(ORV_BLIT_DEPTH, uv).r);
    float radius = clamp(abs(here - focus) / kFocusRange, 0.0, 1.0) * maxRadius;
    vec2 step = radius / blit.blitSize;
    vec4 sum = texture(ORV_BLIT_SAMPLER, uv);
    for (int i = 0; i < 12; ++i) sum += texture(ORV_BLIT_SAMPLER, uv + kDisc[i] * step);
    outColor = sum / 13.0;
}
