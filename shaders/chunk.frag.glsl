#version 450
#extension GL_GOOGLE_include_directive : require
// Opaque tile faces of a chunk.
#include "AtlasLight.frag.inc"
