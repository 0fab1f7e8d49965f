#version 450
#extension GL_GOOGLE_include_directive : require
// Fallback of every pipeline whose shader is missing or broken: loud magenta.
#include "Position.vert.inc"
