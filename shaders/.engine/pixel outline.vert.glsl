#version 450
#extension GL_GOOGLE_include_directive : require
// Mesh position through the camera and the object; uv passed on.
#include "TexturedMesh.vert.inc"
