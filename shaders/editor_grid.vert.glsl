#version 450
#extension GL_GOOGLE_include_directive : require
// The map editor's grid: a quad lying flat around the hovered tile.
#include "TexturedMesh.vert.inc"
