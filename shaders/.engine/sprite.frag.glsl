#version 450
#extension GL_GOOGLE_include_directive : require
// A textured sprite (2D, and 3D as "sprite3d").
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    outColor = texture(mainTex, inUv);
}
