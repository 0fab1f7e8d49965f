/*
 * Builds and animates the pause menu: Load makes a stretched canvas under the UI camera's, loads
 * the markup and sizes its hidden "bg" picture. SetOpen sets a target blur strength, Update eases
 * strength toward it each frame, and PushBlurValues sends strength and a matching tint to the
 * pause blur material.
 */
#include "apps/tilegame/PauseMenu.h"

#include <algorithm>

#include "apps/tilegame/Game.h"
#include "core/Log.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "runtime/FramePacing.h"
#include "scene/Blit.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "ui/UI.h"

namespace tq::ui {

UserInterface::~UserInterface() { Release(); }

// Drops the screen's references to its canvas and markup; the destructor runs it too.
void UserInterface::Release() {
    canvas = nullptr;
    markup = nullptr;
}

void PauseMenu::Load() {
    const orv::sptr<orv::Canvas*> previous = Orv::GetBoundCanvas();
    // A new canvas hangs under the bound one's camera canvas: bind the UI camera's first.
    if (uiCamera) Orv::BindCanvas(uiCamera->GetCanvas());
    if (!Orv::GetBoundCanvas()) {
        LogError("The pause menu needs the UI camera's canvas: it is not built.");
        return;
    }
    canvas = orv::Canvas::Create(1, -1.0f, -1.0f);
    canvas->SetScalingMode(uint8_t(orv::CanvasScalingMode::Stretch_XY));
    canvas->GetName() += "tq ui canvas";
    Orv::BindCanvas(canvas);
    UserInterface::Load();
    markup = orv::sptr<orv::UI*>(new orv::UI());
    markup->LoadFromString(orv::Resources::LoadText("ui/pause/ui.txt"), {});
    background = markup->GetElement("bg");
    if (!background || background->renderers2D.empty()) {
        LogError("The pause menu has no \"bg\" picture: it shows only the blur.");
        background = nullptr;
    } else {
        orv::sptr<orv::Material*> material = background->renderers2D.front()->GetMaterial();
        orv::sptr<orv::Texture*> picture = material ? material->GetTexture("mainTex") : orv::sptr<orv::Texture*>();
        // Sets the width to the picture's aspect ratio at height 1: a 1920 by 1080 picture gets a
        // scale of about 1.78 by 1.
        if (picture && picture->height > 0)
            background->GetTransform2D().SetUiLocalScale(float(picture->width) / float(picture->height), 1.0f);
        else
            LogError("The pause menu's \"bg\" element has no picture: it keeps its markup scale.");
    }
    // Loaded hidden; SetOpen shows it.
    ShowBackground(false);
    Orv::UnbindCanvas(0);
}

void PauseMenu::ShowBackground(bool on) {
    if (background && !background->renderers2D.empty()) background->renderers2D.front()->SetEnabled(on);
}

void PauseMenu::SetOpen(bool open) {
    ShowBackground(open);
    if (pauseBlurPass) pauseBlurPass->enabled = open;
    target = open ? 1.0f : 0.0f;
    // Opening starts the blur from zero so it fades in; closing fades down from the current
    // strength.
    if (open) strength = 0.0f;
    PushBlurValues();
}

void PauseMenu::Update() {
    if (strength == target) return;
    // Moves strength toward target by 10 times the frame's delta time, clamped so it lands exactly
    // on target: at 60 frames a second that is about 0.167 per frame, so a full fade takes six
    // frames.
    const double step = Orv::GetDeltaTime() * 10.0;
    if (strength < target)
        strength = std::min(float(strength + step), target);
    else
        strength = std::max(float(strength - step), target);
    PushBlurValues();
}

orv::Color PauseMenu::CurrentTint() const {
    const float s = strength;
    // Each channel blends from 1 toward the tint by strength: at 0.5 with tint.r 0.2, r = 0.5 +
    // 0.1 = 0.6.
    return {(1 - s) + tint.r * s, (1 - s) + tint.g * s, (1 - s) + tint.b * s, (1 - s) + tint.a * s};
}

void PauseMenu::PushBlurValues() {
    if (!postEffects.pauseBlur) return;
    postEffects.pauseBlur->SetPushConstantFloat("strength", strength);
    postEffects.pauseBlur->SetPushConstantColor("tint", CurrentTint());
}

}  // namespace tq::ui
