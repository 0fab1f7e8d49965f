#version 450
// The map editor's grid: one cell picture repeated "dim" times per side (the mesh's uvs run
// 0..dim), tinted, fading out towards the grid's rim so the hovered tile's cell reads strongest.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(push_constant) uniform Push {
    vec4 color;  // linear tint
    int dim;     // cells per side (odd)
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec2 cell = fract(inUv);
    // 0 at the centre of the grid, 1 at the middle of an edge.
    float rim = length(inUv / float(max(push.dim, 1)) - 0.5) * 2.0;
    float fade = 1.0 - smoothstep(0.35, 1.0, rim);
    vec4 texel = texture(mainTex, cell);
    outColor = vec4(texel.rgb * push.color.rgb, texel.a * push.color.a * fade);
}
