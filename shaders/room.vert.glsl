#version 450
#extension GL_GOOGLE_include_directive : require
// The room plane: mesh position through the camera and the object; uv passed on (v = 1 at the
// plane's top edge).
#include "TexturedMesh.vert.inc"
