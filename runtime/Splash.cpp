#include "runtime/Splash.h"

#include <vulkan/vulkan.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/FrameClock.h"
#include "core/Log.h"
#include "core/Vector2.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/WindowLookup.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"
#include "runtime/MainLoop.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "ui/FontRenderer.h"

namespace EngineMain {

orv::SplashState* currentSplash = nullptr;
orv::ComponentRegistry<orv::Component> splashComponents;

namespace {

const bool splashWalkRegistered = orv::Component::RegisterUpdateCallback(orv::UpdateStage::SplashComponents,
                                                                         [] { splashComponents.UpdateAll(); });

// What a style shows. Colours are sRGB; the material converts them to linear.
struct SplashStyle {
    const char* logo;
    orv::Color background;              // the camera's clear colour
    std::optional<orv::Color> outline;  // the logo's "color" push constant, when set
    int32_t thickness;                  // outline width, texels
};

// Indexed by style - 1. The logo files are square (the sprite is a unit quad) and hold their
// rows bottom first: a texture's first row is sampled at v = 0, the bottom edge of a sprite.
const SplashStyle kStyles[kLastSplashStyle] = {
    {".engine/Splash Screen/orv_snow.png", {0.2f, 0.2f, 0.25f, 1.0f}, orv::Color(0, 0, 0, 0), 0},
    {".engine/Splash Screen/orv.png", {92 / 255.0f, 30 / 255.0f, 31 / 255.0f, 1.0f}, std::nullopt, 0},
    {".engine/Splash Screen/orv.png", {0, 0, 0, 1}, orv::Color(1, 1, 1, 1), 4},
    {".engine/Splash Screen/orv_snow.png", {20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1.0f}, orv::Color(0.8f, 0.8f, 1, 1), 4},
};

constexpr const char* kSceneName = "Splash Scene";
constexpr const char* kOutlineShader = ".engine/pixel outline";
// White at 10 % opacity through the colour tag.
constexpr const char* kBuildLine = "<c(1, 1, 1, .1)>OrvEngine Build LINUX 26.4.19";
// Splash layouts are authored for a window this many pixels high.
constexpr float kReferenceHeight = 1080.0f;

// The logo texture, sampled texel by texel (the outline is measured in texels); empty, after
// the loader's error, when it does not load.
orv::sptr<orv::Texture*> LoadLogo(const SplashStyle& style) {
    const uint8_t nearest = VK_FILTER_NEAREST;
    orv::TextureSettings settings;
    settings.mipmaps = 0;
    settings.anisotropy = 0;
    return orv::Resources::LoadTexture(style.logo, nearest, &settings);
}

// Registered once per process: it stays for any later splash.
orv::Pipeline* OutlinePipeline() {
    if (auto found = Graphics::pipelineRegistry.find(kOutlineShader); found != Graphics::pipelineRegistry.end())
        return found->second.pipeline.get();
    orv::PipelineSettings settings;
    settings.alphaBlend = 1;
    settings.depthWrite = 0;
    return Graphics::AddPipeline(kOutlineShader, kOutlineShader, &settings);
}

void MakeCamera(const orv::Color& background) {
    orv::sptr<orv::Camera*> camera = orv::Camera::Create(1920, 1080, 0);
    camera->SetRenderTargetWindow(0);
    camera->clearColor = background;
    camera->SetClearColor(background);
    Orv::mainCamera = camera;
    Orv::BindCanvas(camera->GetCanvas());
}

// The logo keeps its size relative to the window height. The material holds the texture.
void MakeLogo(const SplashStyle& style, orv::sptr<orv::Texture*> texture) {
    orv::sptr<orv::Material*> material(new orv::Material(OutlinePipeline()));
    if (style.outline) material->SetPushConstantColor("color", *style.outline);
    material->SetPushConstantInt("thickness", style.thickness);
    material->SetTexture("mainTex", texture, true);
    material->SetPushConstantVector2("texDimensions", orv::Vector2(float(texture->width), float(texture->height)));

    orv::sptr<orv::Object2D*> logo = orv::Object2D::CreateSprite(material);
    orv::Transform2D& transform = logo->GetTransform2D();
    transform.SetOrigin(0.0f, 0.0f);
    transform.SetScaleMode(&orv::Transform2D::ScaleMode_Fixed);
    transform.SetAnchor(&orv::Transform2D::Anchor_Middle);
    const orv::Vector2* window = Orv::GetWindowSize(0);
    const float scale = window ? window->y / kReferenceHeight : 1.0f;
    transform.SetUiScale(scale, scale);
}

// Covers the whole canvas, transparent until the fade.
orv::sptr<orv::Material*> MakeOverlay(const orv::Color& background) {
    orv::sptr<orv::Material*> material(new orv::Material(Graphics::GetPipeline("unlit color transparent")));
    orv::sptr<orv::Object2D*> overlay = orv::Object2D::CreateSprite(material);
    orv::Transform2D& transform = overlay->GetTransform2D();
    transform.SetUiPosition(0.0f, 0.0f, 1.0f);
    transform.SetUiScale(10.0f, 10.0f);
    transform.SetScaleMode(&orv::Transform2D::ScaleMode_StretchXY);
    transform.SetAnchor(&orv::Transform2D::Anchor_Middle);
    material->SetPushConstantColor("color", orv::Color(background.r, background.g, background.b, 0.0f));
    return material;
}

// Bottom left, in the default font; left without one (no debug tools).
void MakeBuildLine() {
    orv::sptr<orv::Font*> font = orv::FontRenderer::GetDefaultFont();
    if (font.IsNull()) {
        LogWarning("The splash has no default font: its build line is left out.");
        return;
    }
    orv::sptr<orv::Object2D*> line = orv::Object2D::Create();
    orv::Transform2D& transform = line->GetTransform2D();
    transform.SetScaleMode(&orv::Transform2D::ScaleMode_Fixed);
    transform.SetAnchor(&orv::Transform2D::Anchor_BottomLeft);
    transform.SetUiScale(0.05f, 0.05f);
    transform.SetUiPosition(0.0f, 0.0f, 200.0f);
    transform.SetUiOrigin(-1.1f, -1.1f);
    orv::sptr<orv::FontRenderer*> text = line->AddComponent<orv::FontRenderer>();
    text->SetFont(font);
    text->SetAlignment(0, 2);
    text->text = kBuildLine;
    text->Rebuild();
}

// The main loop with the splash's callback in the application's place, until the state is done.
void RunFrames(const orv::sptr<orv::Material*>& overlay) {
    void (*applicationUpdate)() = orv::appCallbacks.frameUpdate;
    orv::appCallbacks.frameUpdate = &SplashFrameUpdate;
    orv::SplashState state;
    state.overlay = overlay;
    currentSplash = &state;
    MainLoop(state.done);
    currentSplash = nullptr;
    orv::appCallbacks.frameUpdate = applicationUpdate;
}

}  // namespace

void RunSplash(uint8_t style) {
    if (style == 0) return;
    if (style > kLastSplashStyle) {
        LogWarning("Splash style " + std::to_string(style) + " does not exist; no splash is shown.");
        return;
    }
    const SplashStyle& look = kStyles[style - 1];
    // Loaded first: a logo that is not there leaves nothing half made.
    orv::sptr<orv::Texture*> texture = LoadLogo(look);
    if (texture.IsNull()) return;

    Orv::splashRunning = true;
    orv::Scene* remembered = Orv::GetActiveScene();
    orv::Scene* splashScene = Orv::SetActiveScene(new orv::Scene(kSceneName));
    // No handle of what is made stays here while the frames run: closing the main window ends
    // the process from inside them, and shutdown must find every device object released.
    MakeCamera(look.background);
    MakeLogo(look, std::move(texture));
    orv::sptr<orv::Material*> overlay = MakeOverlay(look.background);
    MakeBuildLine();

    RunFrames(overlay);

    Orv::deltaTime = 0.0;
    Orv::applicationTime = 0.0;
    Orv::shaderTimeExact = 0.0;
    Orv::shaderTime = 0.0f;
    // Its camera, canvas and objects go with it.
    delete splashScene;
    Orv::SetActiveScene(remembered);
    Orv::splashRunning = false;
}

void SplashFrameUpdate() {
    orv::SplashState* state = currentSplash;
    if (state == nullptr) return;
    const double t = Orv::applicationTime;
    if (t > state->startDelay) {
        const double fade = (t - state->startDelay) / state->fadeDuration;
        state->fadeColor.a = static_cast<float>(std::clamp(fade, 0.0, 1.0));
        state->overlay->SetPushConstantColor("color", state->fadeColor);
    }
    if (t > double(state->startDelay) + state->fadeDuration + state->hold) state->done = true;
}

}  // namespace EngineMain
