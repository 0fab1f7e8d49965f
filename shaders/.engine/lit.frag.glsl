#version 450
#extension GL_GOOGLE_include_directive : require
// Diffuse lighting from the lights the renderer assigned to this draw (at most 64). Without any
// (lighting switched off, or none in range) the surface shows its texture unlit.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

#include "LitSurface.frag.inc"

const float kAmbient = 0.1;

void main() {
    vec4 albedo = texture(mainTex, inUv);
    uint count = AssignedLightCount();
    if (count == 0u) {
        outColor = albedo;
        return;
    }
    vec3 normal = normalize(inWorldNormal);
    vec3 light = vec3(kAmbient);
    for (uint i = 0u; i < count; ++i) light += Contribution(lighting.lights[i], inWorldPosition, normal);
    outColor = vec4(albedo.rgb * light, albedo.a);
}
