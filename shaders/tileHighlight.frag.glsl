#version 450
// Tile highlight marks: one frame of a horizontal strip of frames, tinted.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

layout(push_constant) uniform Push {
    vec4 color;         // linear tint
    float texResX;      // strip size, pixels
    float texResY;
    float frameWidth;   // one frame, pixels
    float frameHeight;
    float frameX;       // frame index
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec2 frame = vec2(push.frameWidth / push.texResX, push.frameHeight / push.texResY);
    vec2 uv = vec2((push.frameX + inUv.x) * frame.x, inUv.y * frame.y);
    outColor = texture(mainTex, uv) * push.color;
}
