#version 450
#extension GL_GOOGLE_include_directive : require
// Forward-lit textured meshes: world position and normal for the lights.
#include "EngineBlocks.inc"
#include "MeshVertex.inc"

layout(location = 0) out vec2 outUv;
layout(location = 1) out vec3 outWorldPosition;
layout(location = 2) out vec3 outWorldNormal;

void main() {
    vec4 world = transform.model * vec4(inPosition, 1.0);
    gl_Position = camera.viewProjection * world;
    outUv = inUv;
    outWorldPosition = world.xyz;
    // Normals by the inverse transpose, so non-uniform scales keep them perpendicular.
    outWorldNormal = transpose(inverse(mat3(transform.model))) * inNormal;
}
