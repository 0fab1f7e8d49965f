#version 450
#extension GL_GOOGLE_include_directive : require
// The golf ball and its ghosts: the quad through the camera and the object, its own uv on.
#include "TexturedMesh.vert.inc"
