#version 450
#extension GL_GOOGLE_include_directive : require
// A textured sprite tinted by the material's "color" (linear); the default material's shader.
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Push {
    vec4 color;
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    outColor = texture(mainTex, inUv) * push.color;
}
