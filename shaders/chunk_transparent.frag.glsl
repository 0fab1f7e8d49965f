#version 450
// The inward wall faces: a dark veil that thickens where the light fades, so walls seen from
// behind stay readable.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(location = 0) in vec2 inUv;
layout(location = 1) in float inLight;
layout(location = 0) out vec4 outColor;

void main() {
    outColor = vec4(0.0, 0.0, 0.0, texture(mainTex, inUv).a * 0.35 * (1.0 - 0.5 * inLight));
}
