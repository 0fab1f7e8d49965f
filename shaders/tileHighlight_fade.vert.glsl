#version 450
#extension GL_GOOGLE_include_directive : require
// The target's fade column.
#include "TexturedMesh.vert.inc"
