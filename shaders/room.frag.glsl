#version 450
#extension GL_GOOGLE_include_directive : require
// A Rain World screen image coloured by its palette. Every screen texel encodes, in its bytes
// (read through the plain view), what the game's renderer needs of that pixel:
//   R: 0, above 180 or pure white (255, 255, 255) is sky. Otherwise lit = R > 90,
//      r = R - 90 when lit, else R; band (r - 1) / 30 (0 faces down, 1 neutral, 2 up) and
//      depth d = (r - 1) % 30, 0 nearest.
//   G & 3: 1 effect colour A, 2 effect colour B, 3 white, by strength B / 255.
// The palette (32 x 16, rows from the file's top; sRGB view, so linear here): row 0 holds
// single colours (x 0 sky, 1 fog, 9 fog amount = 1 - red), rows 2-4 the lit up / neutral /
// down colours and rows 5-7 the shaded ones, by depth. The effect table holds per colour n a
// block of columns 2n (lit) and 2n + 1 (shade), row 0 near and row 1 far.
#include "RoomPush.inc"

layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(set = 2, binding = 1) uniform sampler2D palette;
layout(set = 2, binding = 2) uniform sampler2D fadePalette;
layout(set = 2, binding = 3) uniform sampler2D effects;
layout(set = 2, binding = 4) uniform sampler2D noiseTex;

// The water of the shown screen (std140, 2276 bytes): level as a screen v (0 bottom, 1 top),
// the wave settings, and 0.01 times the displacement of its 140 surface points, left to right.
layout(set = 2, binding = 5) uniform waterBuffer {
    float level;
    float inFront;  // 1: the water covers terrain too, 0: only the sky behind it
    float amplitude;
    float spare;
    float waveLength;
    float heights[140];  // std140: one per 16 bytes, from byte 32
    float trailer;
} water;

// The engine's per-frame values (the shader time wraps at 65536 s).
layout(set = 3, binding = 0) uniform ORV_MISC {
    float time;
    float unused;
    vec2 resolution;
} misc;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

// Palette pixel (x, y), the palette and the fade palette mixed by the fade factor.
vec3 P(int x, int y) {
    vec3 a = texelFetch(palette, ivec2(x, y), 0).rgb;
    vec3 b = texelFetch(fadePalette, ivec2(x, y), 0).rgb;
    return mix(a, b, push.fadePaletteFactor);
}

// Effect colour n at depth d, lit or shaded.
vec3 EffectColor(int n, int d, bool lit) {
    int column = 2 * n + (lit ? 0 : 1);
    vec3 nearColor = texelFetch(effects, ivec2(column, 0), 0).rgb;
    vec3 farColor = texelFetch(effects, ivec2(column, 1), 0).rgb;
    return mix(nearColor, farColor, float(d) / 29.0);
}

// The screen texel under uv: column u * width, row (1 - v) * height counted from the top.
uvec4 ScreenTexel() {
    ivec2 size = textureSize(mainTex, 0);
    ivec2 at = ivec2(floor(vec2(inUv.x, 1.0 - inUv.y) * vec2(size)));
    at = clamp(at, ivec2(0), size - 1);
    return uvec4(round(texelFetch(mainTex, at, 0) * 255.0));
}

// The values without a look yet, kept live so that the material reflects them and the viewer
// can set them by name; they add nothing to the colour.
float Unshown() {
    vec2 points = push.screenPan + push.mousePos + push.golf_ballQuadPos;
    vec4 ball = push.golf_ballColor;
    return 0.0 * (points.x + points.y + push.voidFadeIntensity + push.clouds + ball.r + ball.g + ball.b + ball.a);
}

// The surface's screen v above column u: the level, the wave, less the points' displacement
// between the two shown points around u.
float WaterSurface(float u) {
    float phase = water.waveLength != 0.0 ? u * (10.0 / water.waveLength) : 0.0;
    float f = 139.0 * clamp(u, 0.0, 0.99);
    int k = int(f);
    float h = mix(water.heights[k], water.heights[k + 1], f - float(k));
    return water.level + sin(misc.time + phase) * (water.amplitude / 20.0) - h;
}

// Below the surface the colour leans half way towards the palette's water colour, pixel
// (4, 0). The water's look is ours: kept this simple on purpose, no depth or refraction.
vec3 UnderWater(vec3 c, bool sky) {
    bool covered = sky || water.inFront == 1.0;
    if (!covered || inUv.y > WaterSurface(inUv.x)) return c;
    return mix(c, P(4, 0), 0.5);
}

void main() {
    uvec4 s = ScreenTexel();
    int R = int(s.r);
    if (R == 0 || R > 180) {
        outColor = vec4(UnderWater(P(0, 0), true), 1.0 + Unshown());
        return;
    }
    bool lit = R > 90;
    int r = lit ? R - 90 : R;
    int band = (r - 1) / 30;
    int d = (r - 1) % 30;
    vec3 c = P(d, (lit ? 2 : 5) + 2 - band);
    c = mix(c, P(1, 0), float(d) / 30.0 * (1.0 - P(9, 0).r));

    uint effect = s.g & 3u;
    if (effect != 0u) {
        vec3 e = effect == 3u ? vec3(1.0) : EffectColor(effect == 1u ? push.effectA : push.effectB, d, lit);
        c = mix(c, e, float(s.b) / 255.0);
    }
    outColor = vec4(UnderWater(c, false), 1.0 + Unshown());
}
