#version 450
// Unlit, single-colour geometry: the common 32-byte mesh vertex (position, normal, uv).
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec2 inUv;

layout(push_constant) uniform Push {
    mat4 mvp;
    vec4 color;
} pc;

layout(location = 0) out vec4 outColor;

void main() {
    gl_Position = pc.mvp * vec4(inPosition, 1.0);
    outColor = pc.color;
}
