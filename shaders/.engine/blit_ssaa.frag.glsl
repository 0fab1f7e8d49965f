#version 450
#extension GL_GOOGLE_include_directive : require
// Supersampling resolve: the camera drew at a larger size than the window; each window pixel
// averages the source texels its footprint covers (up to 4 x 4, with bilinear taps).
#include "Blit.inc"

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec2 texel = 1.0 / blit.blitSize;                                 // one source texel in uv
    vec2 footprint = max(blit.sourceSize / blit.blitCamSize, vec2(1.0));  // source texels per pixel
    ivec2 taps = ivec2(clamp(ceil(footprint * 0.5), vec2(1.0), vec2(4.0)));
    vec2 centre = SourceUv(inUv);
    vec4 sum = vec4(0.0);
    for (int y = 0; y < taps.y; ++y)
        for (int x = 0; x < taps.x; ++x) {
            vec2 at = (vec2(x, y) + 0.5) / vec2(taps) - 0.5;  // -0.5..0.5 of the footprint
            sum += texture(ORV_BLIT_SAMPLER, centre + at * footprint * texel);
        }
    outColor = sum / float(taps.x * taps.y);
}
