#version 450
#extension GL_GOOGLE_include_directive : require
// Tile chunk geometry: position through the camera and the chunk's object, the atlas uv, and
// the light of the vertex's corner on the chunk's 65 x 65 light grid.
#include "EngineBlocks.inc"
#include "ChunkVertex.inc"

// The player's tile row and the farthest wall row south of it that could hide it (-99999 for
// none): wall tops in between draw at half light, so the player reads through them.
layout(push_constant) uniform Push {
    float playerDepth;
    float playerSouthWall;
} push;

void main() {
    vec4 world = transform.model * vec4(inPosition, 1.0);
    gl_Position = camera.viewProjection * world;
    outUv = inUv;
    outLight = CornerLight(inGridPos);
    bool wallTop = world.y > 0.75;
    bool hides = world.z > push.playerDepth + 0.5 && world.z < push.playerDepth + push.playerSouthWall + 0.5;
    if (wallTop && hides) outLight *= 0.5;
}
