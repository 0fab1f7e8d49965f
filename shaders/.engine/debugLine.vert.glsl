#version 450
#extension GL_GOOGLE_include_directive : require
// Debug lines: world-space segments with a colour per vertex.
#include "EngineBlocks.inc"
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColor;

layout(location = 0) out vec4 outColor;

void main() {
    gl_Position = camera.viewProjection * transform.model * vec4(inPosition, 1.0);
    outColor = inColor;
}
