#version 450
#extension GL_GOOGLE_include_directive : require
// The self-drawing UI button: a quad whose face is pressed down by "posOffset".
#include "EngineBlocks.inc"
#include "ButtonPush.inc"
#include "MeshVertex.inc"

layout(location = 0) out vec2 outUv;

void main() {
    vec4 world = transform.model * vec4(inPosition, 1.0);
    world.xy += push.posOffset;
    gl_Position = camera.viewProjection * world;
    outUv = inUv;
}
