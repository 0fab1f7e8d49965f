#version 450
#extension GL_GOOGLE_include_directive : require
// The pause blur's quad, as every blit pass draws it.
#include "TexturedMesh.vert.inc"
