#version 450
#extension GL_GOOGLE_include_directive : require
// The error material: a magenta and black checker that crawls with the shader time.
#include "Position.vert.inc"
