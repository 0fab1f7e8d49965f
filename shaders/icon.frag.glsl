#version 450
// Up to four layers of atlas cells on one quad: layer i is the quad's own cell moved by
// offset i (UV units) and tinted by colour i (linear), laid over the layers before it. A layer
// whose colour was never set has the push constants' zero colour, alpha 0, and adds nothing.
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(push_constant) uniform Push {
    vec4 color;   // pairs with offset0
    vec4 color1;
    vec4 color2;
    vec4 color3;
    vec2 offset0;
    vec2 offset1;
    vec2 offset2;
    vec2 offset3;
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

// Premultiplied "over": `layer` in front of `below`.
vec4 Over(vec4 layer, vec4 below) {
    return vec4(layer.rgb * layer.a, layer.a) + below * (1.0 - layer.a);
}

void main() {
    vec4 sum = vec4(0.0);
    sum = Over(texture(mainTex, inUv + push.offset0) * push.color, sum);
    sum = Over(texture(mainTex, inUv + push.offset1) * push.color1, sum);
    sum = Over(texture(mainTex, inUv + push.offset2) * push.color2, sum);
    sum = Over(texture(mainTex, inUv + push.offset3) * push.color3, sum);
    // Straight alpha for the pipeline's blending.
    outColor = sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a) : vec4(0.0);
}
