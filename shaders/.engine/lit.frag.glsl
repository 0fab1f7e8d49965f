#version 450
#extension GL_GOOGLE_include_directive : require
// Diffuse lighting from the lights the renderer assigned to this draw (at most 64). Without any
// (lighting switched off, or none in range) the surface shows its texture unlit.
layout(set = 2, binding = 0) uniform sampler2D mainTex;

struct Light {         // 64 bytes, filled from the light's own block
    int type;          // 2 = directional
    int enabled;
    float range;       // world units
    vec3 position;     // world
    vec3 direction;    // towards the light for directional lights
    vec3 color;        // linear
    float intensity;
};
layout(set = 3, binding = 0) uniform ORV_LIGHTING {
    uint count;
    Light lights[64];
} lighting;

layout(location = 0) in vec2 inUv;
layout(location = 1) in vec3 inWorldPosition;
layout(location = 2) in vec3 inWorldNormal;
layout(location = 0) out vec4 outColor;

const float kAmbient = 0.1;

vec3 Contribution(Light light, vec3 normal) {
    if (light.enabled == 0) return vec3(0.0);
    vec3 toLight = light.direction;
    float attenuation = 1.0;
    if (light.type != 2) {
        vec3 offset = light.position - inWorldPosition;
        float dist = length(offset);
        toLight = offset / max(dist, 1e-6);
        float falloff = clamp(1.0 - dist / max(light.range, 1e-6), 0.0, 1.0);
        attenuation = falloff * falloff;
    }
    return light.color * light.intensity * attenuation * max(dot(normal, normalize(toLight)), 0.0);
}

void main() {
    vec4 albedo = texture(mainTex, inUv);
    uint count = min(lighting.count, 64u);
    if (count == 0u) {
        outColor = albedo;
        return;
    }
    vec3 normal = normalize(inWorldNormal);
    vec3 light = vec3(kAmbient);
    for (uint i = 0u; i < count; ++i) light += Contribution(lighting.lights[i], normal);
    outColor = vec4(albedo.rgb * light, albedo.a);
}
