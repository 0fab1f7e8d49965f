#version 450
#extension GL_GOOGLE_include_directive : require
// A single tile block (falling floors): position through the camera and the object, the atlas
// uv, and the light of its chunk's grid at the corner nearest the vertex.
#include "EngineBlocks.inc"
#include "MeshVertex.inc"

layout(push_constant) uniform Push {
    vec2 localPos;  // the tile inside its chunk, 0..63
} push;

layout(set = 2, binding = 1) uniform LightData {
    vec4 v[1056];
    float last;
} light;

layout(location = 0) out vec2 outUv;
layout(location = 1) out float outLight;

void main() {
    gl_Position = camera.viewProjection * transform.model * vec4(inPosition, 1.0);
    outUv = inUv;
    vec2 corner = push.localPos + step(vec2(0.0), inPosition.xz);
    int i = int(corner.x) + 65 * int(corner.y);
    outLight = i >= 4224 ? light.last : light.v[i >> 2][i & 3];
}
