#version 450
#extension GL_GOOGLE_include_directive : require
// Voxel chunk faces (24-byte vertex: position in blocks, uv, face number): world position and
// the face's normal for the lights.
#include "EngineBlocks.inc"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;
layout(location = 2) in int inFace;  // 1-6: +y, -y, -x, +x, +z, -z

layout(location = 0) out vec2 outUv;
layout(location = 1) out vec3 outWorldPosition;
layout(location = 2) out vec3 outWorldNormal;

const vec3 kFaceNormals[6] = vec3[](vec3(0, 1, 0), vec3(0, -1, 0), vec3(-1, 0, 0), vec3(1, 0, 0), vec3(0, 0, 1),
                                    vec3(0, 0, -1));

void main() {
    vec4 world = transform.model * vec4(inPosition, 1.0);
    gl_Position = camera.viewProjection * world;
    outUv = inUv;
    outWorldPosition = world.xyz;
    // Chunk objects are only moved, never rotated or scaled: the model's rotation part suffices.
    outWorldNormal = mat3(transform.model) * kFaceNormals[clamp(inFace, 1, 6) - 1];
}
