#version 450
#extension GL_GOOGLE_include_directive : require
// Tile chunk geometry: position through the camera and the chunk's object, the atlas uv, and
// the light of the vertex's corner on the chunk's 65 x 65 light grid.
#include "EngineBlocks.inc"
#include "ChunkVertex.inc"

void main() {
    gl_Position = camera.viewProjection * transform.model * vec4(inPosition, 1.0);
    outUv = inUv;
    outLight = CornerLight(inGridPos);
}
