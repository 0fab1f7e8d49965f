#version 450
#extension GL_GOOGLE_include_directive : require
// Tile highlight marks.
#include "TexturedMesh.vert.inc"
