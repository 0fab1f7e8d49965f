#version 450
#extension GL_GOOGLE_include_directive : require
// Props: textured meshes.
#include "TexturedMesh.vert.inc"
