#version 450
#extension GL_GOOGLE_include_directive : require
// A rectangle with quarter-circle corners (the button's hit shape), a darker rim and a face that
// brightens with "hover". The corner layout comes from the button's ButtonUBO: edges as
// fractions of width (columns) and height (rows), every float in its own 16-byte slot.
#include "ButtonPush.inc"
layout(set = 2, binding = 0) uniform ButtonUBO {
    float columnEdges[4];
    float ratio;
    float rowEdges[4];
} button;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

// 0 at the outline, growing inwards, in units of the corner size (1 = a corner's depth).
float InsideDistance(vec2 uv) {
    float left = button.columnEdges[1], right = button.columnEdges[2];
    float bottom = button.rowEdges[1], top = button.rowEdges[2];
    vec2 cornerSize = max(vec2(left, bottom), vec2(1e-6));  // zero-sized corners: square button
    bool inLeft = uv.x <= left, inRight = uv.x > right, inBottom = uv.y <= bottom, inTop = uv.y > top;
    if ((inLeft || inRight) && (inBottom || inTop)) {
        vec2 inner = vec2(inLeft ? left : right, inBottom ? bottom : top);
        return 1.0 - length((uv - inner) / cornerSize);
    }
    vec2 toEdge = min(uv, 1.0 - uv) / cornerSize;
    return min(toEdge.x, toEdge.y);
}

void main() {
    float inside = InsideDistance(inUv);
    if (inside < 0.0) discard;
    vec3 face = push.color.rgb * (1.0 + 0.25 * push.hover);
    vec3 rim = push.color.rgb * 0.6;
    outColor = vec4(inside < push.edgeThickness ? rim : face, push.color.a);
}
