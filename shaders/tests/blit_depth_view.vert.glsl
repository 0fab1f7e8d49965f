#version 450
#extension GL_GOOGLE_include_directive : require
// Test pictures only: the blit quad, as every blit pass draws it.
#include "TexturedMesh.vert.inc"
