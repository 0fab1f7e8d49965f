#version 450
// The golf ball: "pearl.png" tinted by "color" (linear; its alpha fades the ghosts). The game
// also passes the ball's size ("scale"), its place in screen uv ("planePos") and the shown
// screen ("roomTex"); they have no look yet and are kept live only so that the material
// reflects them and the game can set them by name.
layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(set = 2, binding = 1) uniform sampler2D roomTex;
layout(push_constant) uniform Push {
    vec4 color;
    vec2 scale;     // the ball object's scale (x, y), world units
    vec2 planePos;  // the ball's lower-left corner in the shown screen's uv
} push;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

// Zero, but reads every input without a look so none is dropped from the pipeline's layout.
float Unshown() {
    vec2 points = push.scale + push.planePos + texture(roomTex, inUv).xy;
    return 0.0 * (points.x + points.y);
}

void main() {
    outColor = texture(mainTex, inUv) * push.color + Unshown();
}
