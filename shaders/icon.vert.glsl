#version 450
#extension GL_GOOGLE_include_directive : require
// An atlas cell on a quad: mesh position through the camera and the object; the cell's uv on.
#include "TexturedMesh.vert.inc"
