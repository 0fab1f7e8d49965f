// The program's entry: starts the room viewer on the engine.
#include <cstdlib>
#include <cstring>

#include "core/EngineState.h"
#include "render/Material.h"
#include "runtime/AppCallbacks.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Scene.h"
#include "runtime/EngineMain.h"

namespace {

constexpr const char* kAppTitle = "Pellmire - 1.1.2";
// Frames a headless run shows before it ends on its own (nobody can close its window).
constexpr int kHeadlessFrames = 10;

void QuitAfterHeadlessFrames() {
    static int frames = 0;
    if (++frames >= kHeadlessFrames) Orv::Quit();
}

// Until the viewer's own callbacks exist: the main camera on window 0 in a scene of its own, as
// the splash makes it, and one sprite with the default material on the camera's canvas.
void MakeFirstScene() {
    orv::Scene* scene = new orv::Scene("room");
    Orv::SetActiveScene(scene);
    Orv::mainCamera = orv::Camera::Create(orv::Camera::kDefaultWidth, orv::Camera::kDefaultHeight, 0);
    Orv::mainCamera->SetRenderTargetWindow(0);
    Orv::mainCamera->SetAutoResize(true);
    Orv::BindCanvas(Orv::mainCamera->GetCanvas());
    // The canvas keeps the (locked) sprite; no handle is held here.
    orv::Object2D::CreateSprite(orv::Material::defaultMaterial);
}

}  // namespace

int main(int argc, char** argv) {
    OrvEngineStartInfo info;
    info.splashStyle = 3;
    info.appName = kAppTitle;
    info.physics = false;
    info.lightingEnabled = true;
    info.resourceOverride = false;
    Orv::argv = argv;
    Orv::argc = argc;
    // The room viewer's own callbacks come with the application; until then the engine runs an
    // empty frame loop (and says that no callbacks are set).
    Orv::SetCallback_BeforeFirstFrame(MakeFirstScene);
    const char* headless = std::getenv("ORV_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) Orv::SetCallback_FrameUpdate(QuitAfterHeadlessFrames);
    return EngineMain::RunProgram(info);
}
