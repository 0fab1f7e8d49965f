#version 450
#extension GL_GOOGLE_include_directive : require
// Test pictures only: a blit pass that inverts the colour it reads, so a chain's passes can be
// told apart in a read-back picture.
#include "Blit.inc"

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec4 source = texture(ORV_BLIT_SAMPLER, SourceUv(inUv));
    outColor = vec4(1.0 - source.rgb, 1.0);
}
