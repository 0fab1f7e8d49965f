#version 450
#extension GL_GOOGLE_include_directive : require
// Text quads: the 40-byte text vertex (position, uv, atlas channel, linear colour).
#include "EngineBlocks.inc"
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in int inChannel;
layout(location = 3) in vec4 inColor;

layout(location = 0) out vec2 outUv;
layout(location = 1) flat out int outChannel;
layout(location = 2) out vec4 outColor;

void main() {
    gl_Position = camera.viewProjection * transform.model * vec4(inPosition, 1.0);
    outUv = inUv;
    outChannel = inChannel;
    outColor = inColor;
}
