#version 450
#extension GL_GOOGLE_include_directive : require
// Block faces lit by the engine's lights: the diffuse term of every assigned light plus a
// Blinn-Phong highlight whose sharpness follows "roughness" x the roughness map, tinted by the
// surface colour as "metallic" rises. Without lights the faces show their texture unlit.
#include "EngineBlocks.inc"
#include "LitSurface.frag.inc"

layout(set = 2, binding = 0) uniform sampler2D mainTex;
layout(set = 2, binding = 1) uniform sampler2D roughnessMap;

layout(push_constant) uniform Push {
    float roughness;  // 0 glossy .. 1 matte
    float metallic;   // 0 dielectric .. 1 metal
} push;

const float kAmbient = 0.15;

void main() {
    vec4 albedo = texture(mainTex, inUv);
    uint count = AssignedLightCount();
    if (count == 0u) {
        outColor = albedo;
        return;
    }
    float roughness = clamp(push.roughness * texture(roughnessMap, inUv).r, 0.04, 1.0);
    float shininess = mix(128.0, 4.0, roughness);
    vec3 specularTint = mix(vec3(0.04), albedo.rgb, push.metallic);
    vec3 normal = normalize(inWorldNormal);
    vec3 toEye = normalize(camera.cameraWorld[3].xyz - inWorldPosition);
    vec3 diffuse = vec3(kAmbient);
    vec3 specular = vec3(0.0);
    for (uint i = 0u; i < count; ++i) {
        Light light = lighting.lights[i];
        if (light.enabled == 0) continue;
        float attenuation;
        vec3 toLight = ToLight(light, inWorldPosition, attenuation);
        float lambert = max(dot(normal, toLight), 0.0);
        vec3 radiance = light.color * light.intensity * attenuation;
        diffuse += radiance * lambert;
        vec3 halfway = normalize(toLight + toEye);
        specular += radiance * (lambert > 0.0 ? pow(max(dot(normal, halfway), 0.0), shininess) : 0.0);
    }
    outColor = vec4(albedo.rgb * (1.0 - push.metallic) * diffuse + specularTint * specular + albedo.rgb * push.metallic * kAmbient,
                    albedo.a);
}
