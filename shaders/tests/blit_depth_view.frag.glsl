#version 450
#extension GL_GOOGLE_include_directive : require
// Test pictures only: a blit pass that shows the depth it reads through ORV_BLIT_DEPTH as grey
// (1 where nothing was drawn), so a read-back picture proves the camera's depth arrived.
#include "Blit.inc"
layout(set = 2, binding = 2) uniform sampler2D ORV_BLIT_DEPTH;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    float depth = texture(ORV_BLIT_DEPTH, SourceUv(inUv)).r;
    outColor = vec4(vec3(depth), 1.0);
}
