#version 450
// The texture blended towards the fragment's view coordinates as colour (red across, green
// down) by "factor": 0 shows the texture, 1 the coordinates.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(push_constant) uniform Push {
    float factor;  // 0..1
} push;

layout(location = 0) in vec2 inUv;
layout(location = 1) in vec4 inClip;
layout(location = 0) out vec4 outColor;

void main() {
    vec2 viewUv = inClip.xy / max(inClip.w, 1e-6) * 0.5 + 0.5;
    outColor = mix(texture(mainTex, inUv), vec4(viewUv, 0.0, 1.0), clamp(push.factor, 0.0, 1.0));
}
