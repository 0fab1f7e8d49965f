#version 450
#extension GL_GOOGLE_include_directive : require
// The plain blit pass: copies the source image.
#include "Blit.inc"

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    outColor = texture(ORV_BLIT_SAMPLER, SourceUv(inUv));
}
