#version 450
#extension GL_GOOGLE_include_directive : require
// A textured mesh that can show where it lands on the screen: the texture coordinate and the
// position in view space (0..1 across the target).
#include "EngineBlocks.inc"
#include "MeshVertex.inc"

layout(location = 0) out vec2 outUv;
layout(location = 1) out vec4 outClip;

void main() {
    gl_Position = camera.viewProjection * transform.model * vec4(inPosition, 1.0);
    outUv = inUv;
    outClip = gl_Position;
}
