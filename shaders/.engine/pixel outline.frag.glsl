#version 450
#extension GL_GOOGLE_include_directive : require
// A pixel-art texture with an outline: transparent texels within "thickness" texels (a disk)
// of a covered texel take the outline "color" (linear), as much as the nearest coverage there;
// the texture is laid over it. Thickness 0 draws the texture alone.
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Push {
    vec4 color;          // outline colour, linear; its alpha scales the outline
    vec2 texDimensions;  // texture size in texels (width, height)
    int thickness;       // outline width in texels
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

// Bounds the loop: a thicker outline is drawn this thick.
const int kMaxThickness = 16;

// Coverage of the texel `offset` texels away; nothing outside the texture (no wrapping round).
float CoverageAt(vec2 texel, ivec2 offset) {
    vec2 uv = inUv + vec2(offset) * texel;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return 0.0;
    return texture(mainTex, uv).a;
}

void main() {
    vec4 image = texture(mainTex, inUv);
    int radius = clamp(push.thickness, 0, kMaxThickness);
    float near = 0.0;
    if (radius > 0 && image.a < 1.0) {
        vec2 texel = 1.0 / max(push.texDimensions, vec2(1.0));
        for (int y = -radius; y <= radius; ++y) {
            for (int x = -radius; x <= radius; ++x) {
                if (x * x + y * y <= radius * radius) near = max(near, CoverageAt(texel, ivec2(x, y)));
            }
        }
    }
    // The image over the outline ("over" with straight alpha).
    float outlineAlpha = push.color.a * near * (1.0 - image.a);
    float alpha = image.a + outlineAlpha;
    vec3 rgb = alpha > 0.0 ? (image.rgb * image.a + push.color.rgb * outlineAlpha) / alpha : vec3(0.0);
    outColor = vec4(rgb, alpha);
}
