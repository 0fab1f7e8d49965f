#include "devtools/DebugOverlay.h"

#include <cfloat>

#include "core/Config.h"
#include "core/Log.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugDrawDevice.h"
#include "devtools/Stopwatch.h"
#include "devtools/Watch.h"
#include "gpu/WindowList.h"
#include "render/VkRender.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"
#include "ui/FontRenderer.h"

namespace orv::Debug {

namespace {

// The overlay camera on the main window: only its 2D pass, after every other camera, loading
// what they drew (a transparent clear colour), seeing layer 63 only.
void CreateOverlayCamera() {
    debugCamera = Camera::Create(1920, 1080, 0);
    debugCamera->clearMode = 3;
    debugCamera->SetRenderTargetWindow(0);
    debugCamera->renderOrder = FLT_MAX;
    debugCamera->clearColor = Color(0, 0, 0, 0);
    debugCamera->SetClearColor(Color(0, 0, 0, 0));
    debugCamera->SetLayerMask(kOverlayLayer);
}

// "Debug Canvas" below the camera's own canvas, in front of it (z 4000), left bound.
void CreateOverlayCanvas() {
    Orv::BindCanvas(debugCamera->GetCanvas());
    debugCanvas = Canvas::Create(1, 1920, 1080);
    Orv::BindCanvas(debugCanvas);
    debugCanvas->GetName() = "Debug Canvas";
    debugCanvas->GetTransform().SetPositionZ(4000.0f);
}

// The watch list's text object in the canvas's top-left corner, 0.06 units per line.
void CreateOverlayText() {
    overlayText = Object2D::Create();
    Transform2D& t = overlayText->GetTransform2D();
    t.SetAnchor(&Transform2D::Anchor_TopLeft);
    t.SetScaleMode(&Transform2D::ScaleMode_Fixed);
    t.SetUiScale(0.06f, 0.06f);
    t.SetUiOrigin(-1.0f, 1.0f);
    t.SetUiPosition(0.015f, -0.04f, 200.0f);
    overlayText->AddComponent<FontRenderer>();
    overlayText->layerMask = kOverlayLayer;
}

// The engine's default font; without it (a missing or broken file, already logged by the
// loader) the overlay shows nothing and texts without a font of their own stay empty.
void LoadDebugFont() {
    debugFont = Resources::LoadFont(".engine/Zedevar.ttf");
    if (debugFont.IsNull()) return;
    FontRenderer::defaultFont = debugFont;
    overlayText->GetComponent<FontRenderer>()->SetFont(debugFont);
}

}  // namespace

void ApplyLogSettings() {
    SetWarningsEnabled(Config::GetInt("silenceWarnings", 0, 1, 0) == 0);
    SetErrorsEnabled(Config::GetInt("silenceErrors", 0, 1, 0) == 0);
}

void Init() {
    ApplyLogSettings();
    Scene* remembered = Orv::GetActiveScene();
    debugScene = new Scene("Orv::Debug");
    Orv::SetActiveScene(debugScene);
    CreateOverlayCamera();
    CreateOverlayCanvas();
    CreateOverlayText();
    LoadDebugFont();
    Orv::UnbindCanvas();
    debugCanvas->SetVisible(false, false);
    overlayVisible = false;
    stopwatches.reserve(2);
    InstallDrawHooks();
    InstallDrawingDevice();
    Orv::SetActiveScene(remembered);
}

void Update() {
    UpdateFpsStats();
    if (watches.empty() || !overlayShown) {
        SetOverlayVisible(false);
        return;
    }
    SetOverlayVisible(true);
    overlayContent = BuildOverlayText();
    if (overlayText.IsNull()) return;
    sptr<FontRenderer*> text = overlayText->GetComponent<FontRenderer>();
    if (text.IsNull() || text->font.IsNull()) return;
    text->text = overlayContent;
    text->Rebuild();
}

void Shutdown() {
    DestroyDrawingObjects();
    debugCamera.Destroy();
    if (FontRenderer::defaultFont.Get() == debugFont.Get()) FontRenderer::defaultFont = {};
    debugFont.Destroy();
    debugCanvas.Destroy();
    overlayText.Destroy();
    debugScene = nullptr;
    for (WatchEntry& entry : watches) entry.FreeValue();
}

void UpdateFpsStats() {
    ++frameCount;
    // Presentations of the previous frame: this frame presents after this step.
    presentCount += VkRender::PresentationCount();
    elapsed = static_cast<float>(elapsed + (hooks.deltaTime != nullptr ? hooks.deltaTime() : 0.0));
    if (elapsed < fpsInterval) return;
    // Over the time that actually passed: an interval ends on the first frame past it, and with
    // long frames that overshoot is large (0.7 s frames close a 1 s interval after 1.4 s).
    fps = static_cast<float>(frameCount) / elapsed;
    presentsPerSecond = static_cast<float>(presentCount) / elapsed;
    frameCount = 0;
    presentCount = 0;
    elapsed = 0.0f;
    if (!printFps) return;
    const size_t windowCount = Graphics::windows.size();
    if (windowCount == 1) {
        Log("FPS: " + std::to_string(fps));
    } else {
        Log("FPS: " + std::to_string(fps) + " | total (" + std::to_string(windowCount) +
            ") framebuffers: " + std::to_string(presentsPerSecond));
    }
}

float GetFPS() { return fps; }

void SetFont(sptr<Font*> font) {
    const Font& source = *font;  // an empty handle is fatal, as every dereference
    if (debugFont.IsNull()) {
        LogError("Debug::SetFont() has no debug font to copy into (it did not load).");
        return;
    }
    *debugFont = source;
}

void SetFpsInterval(float seconds) {
    // Also refuses NaN. An interval of 0 would end on a frame of zero time and divide by it.
    if (!(seconds > 0.0f)) {
        LogError("Debug::SetFpsInterval() needs an interval above 0 seconds, got " + std::to_string(seconds) + ".");
        return;
    }
    fpsInterval = seconds;
}

std::string BuildOverlayText() {
    std::string text = "<c(.4, 1, .5, .8)>";
    for (size_t i = 0; i < watches.size(); ++i) {
        WatchEntry& entry = watches[i];
        text += '[';
        text += std::to_string(i);
        if (!entry.name.empty()) text += " : " + entry.name;
        text += "] " + WatchToString(entry) + "\n";
    }
    return text;
}

}  // namespace orv::Debug
