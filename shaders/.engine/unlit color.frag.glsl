#version 450
#extension GL_GOOGLE_include_directive : require
layout(push_constant) uniform Push {
    vec4 color;  // linear; alpha blends in the transparent variant
} push;

layout(location = 0) out vec4 outColor;

void main() {
    outColor = push.color;
}
