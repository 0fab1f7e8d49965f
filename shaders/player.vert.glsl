#version 450
#extension GL_GOOGLE_include_directive : require
// The player's sprite quad.
#include "TexturedMesh.vert.inc"
