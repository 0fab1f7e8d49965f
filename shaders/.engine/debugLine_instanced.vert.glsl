#version 450
#extension GL_GOOGLE_include_directive : require
// Instanced wire cubes: one model matrix and one colour per instance. A uniform range holds
// 1024 matrices (64 KiB, the smallest maxUniformBufferRange that desktop drivers report).
#define ORV_INSTANCED_TRANSFORMS
#include "EngineBlocks.inc"
layout(set = 1, binding = 0) uniform ORV_TRANSFORM {
    mat4 models[1024];
} transform;
layout(set = 2, binding = 0) uniform instance_colors {
    vec4 colors[1024];
} instanceColors;

layout(location = 0) in vec3 inPosition;
layout(location = 0) out vec4 outColor;

void main() {
    gl_Position = camera.viewProjection * transform.models[gl_InstanceIndex] * vec4(inPosition, 1.0);
    outColor = instanceColors.colors[gl_InstanceIndex];
}
