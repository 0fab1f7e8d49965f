#version 450
#extension GL_GOOGLE_include_directive : require
// Untextured geometry in one colour ("unlit color" and "unlit color transparent").
#include "Position.vert.inc"
