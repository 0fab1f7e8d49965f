/*
 * Drives a shortcut node's flash: StartPulse arms delayed timers, and the per-frame Update counts
 * them down. When one runs out, flash jumps to 1 and then decays at 2 per second. Each change
 * recolours the passage sprite by blending the node's colour with the rest colour. The no-argument
 * overloads take the frame delta and the running app's pathColor.
 */
#include "apps/roomviewer/ShortcutNode.h"

#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/Viewer.h"
#include "render/Material.h"
#include "render/Renderer3D.h"
#include "runtime/FramePacing.h"
#include "scene/Object3D.h"

namespace rain {

namespace {

// Resting passages are black until a palette gives them its shortcut colour.
orv::Color ViewerPathColor() { return app ? app->pathColor : orv::Color(0, 0, 0, 1); }

}  // namespace

ShortcutNode::ShortcutNode(Sprite* sprite, uint8_t kind, int x, int y) : kind(kind), sprite(sprite), x(x), y(y) {}

void ShortcutNode::StartPulse(float delay) {
    for (float& timer : pulseTimers) {
        if (timer == 0.0f) {
            timer = delay;
            return;
        }
    }
    // With all eight timers busy, the last one is overwritten and its pending pulse is lost.
    pulseTimers[7] = delay;
}

bool ShortcutNode::TickPulses(float dt) {
    bool fired = false;
    for (float& timer : pulseTimers) {
        // Free (0) and non-positive timers are skipped.
        if (!(timer > 0.0f)) continue;
        timer -= dt;
        if (timer <= 0.0f) {
            timer = 0.0f;
            fired = true;
        }
    }
    return fired;
}

void ShortcutNode::Update() { Update(float(Orv::GetDeltaTime()), ViewerPathColor()); }

void ShortcutNode::Update(float dt, const orv::Color& restColor) {
    // Several timers expiring in one frame give a single flash.
    if (TickPulses(dt)) {
        flash = 1.0f;
        UpdateColor(restColor);
    }
    if (flash > 0.0f) {
        // The flash decays in the same frame it starts. For example, dt 0.1 takes it from 1 to
        // 0.8.
        flash -= 2.0f * dt;
        if (flash < 0.0f) flash = 0.0f;
        UpdateColor(restColor);
    }
}

void ShortcutNode::Flash() {
    flash = 1.0f;
    UpdateColor();
}

void ShortcutNode::UpdateColor() { UpdateColor(ViewerPathColor()); }

void ShortcutNode::UpdateColor(const orv::Color& restColor) {
    // Only passage nodes (kind 0) with a non-pulsing sprite object are recoloured.
    if (sprite == nullptr || sprite->pulses || kind != 0 || !sprite->object) return;
    const orv::sptr<orv::Renderer3D*> renderer = sprite->object->GetComponent<orv::Renderer3D>();
    const orv::sptr<orv::Material*> material = renderer ? renderer->GetMaterial() : orv::sptr<orv::Material*>();
    if (!material) return;
    const float f = flash;
    // Linear blend: flash 0.25, colour red 1 and rest red 0 give 0.25.
    material->SetPushConstantColor("color1", orv::Color(color.r * f + restColor.r * (1 - f), color.g * f + restColor.g * (1 - f),
                                                         color.b * f + restColor.b * (1 - f), color.a * f + restColor.a * (1 - f)));
}

}  // namespace rain
