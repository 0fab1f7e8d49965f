#version 450
#extension GL_GOOGLE_include_directive : require
// Tile block faces (falling floors), lit by their chunk's light grid.
#include "AtlasLight.frag.inc"
