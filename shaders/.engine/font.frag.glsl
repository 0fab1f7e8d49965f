#version 450
#extension GL_GOOGLE_include_directive : require
// Glyph coverage from the atlas: page 0 is red, page 1 blue, page 2 green; channel 5 is a grid
// font whose bitmap carries its own colour and alpha.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(location = 0) in vec2 inUv;
layout(location = 1) flat in int inChannel;
layout(location = 2) in vec4 inColor;
layout(location = 0) out vec4 outColor;

void main() {
    vec4 texel = texture(mainTex, inUv);
    if (inChannel == 5) {
        outColor = texel * inColor;
        return;
    }
    float coverage = inChannel == 0 ? texel.r : (inChannel == 1 ? texel.b : texel.g);
    outColor = vec4(inColor.rgb, inColor.a * coverage);
}
