/*
 * Implements the render console commands as switches that install or remove named console frame
 * hooks, plus the hook bodies those hooks run once per frame. The drawing hooks read the main
 * camera's scene on every run and draw debug cubes and spheres, restoring the debug colour
 * afterwards. The free camera hook owns a flHeap_freecam. Its constructor copies and disables the
 * main camera, FreecamUpdate makes the free camera main and moves it, and its destructor runs when
 * the hook is removed and reinstates the previous main camera.
 */
#include "devtools/CommandsRender.h"

#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/StringUtil.h"
#include "devtools/CommandConsole.h"
#include "devtools/DebugDraw.h"
#include "render/InstanceRenderer.h"
#include "render/Mesh.h"
#include "render/VkRender.h"
#include "scene/Bounds.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scene.h"

namespace orv::commands {

namespace {

// Hook names. AddFrameHook refuses a second hook under an existing name, so switching a command on
// twice still leaves exactly one hook.
constexpr const char* kMeshBoundsHook = "DrawMeshBounds";
constexpr const char* kLightBoundsHook = "DrawLightBounds";
constexpr const char* kOctreeHook = "showOctTransform";
constexpr const char* kFreecamHook = "freecam";

// Engine key indices and the mouse button the free camera reads.
constexpr int kKeyA = 0, kKeyD = 3, kKeyS = 18, kKeyW = 22, kKeyLeftShift = 26, kKeySpace = 31;
constexpr int kRightButton = 1;

// Every outline cube is drawn axis-aligned; bounds rotation is not shown.
const Vector3 kNoRotation{0, 0, 0};

// "on" installs the hook (once), anything else removes it. False when the argument is missing.
bool SwitchHook(CommandsRender::Arguments& args, const char* name, int (*body)(void*)) {
    // Returns false on a missing argument, so a caller such as ShowOctreeTransform reads args[0]
    // only after this has confirmed it exists.
    if (!CommandConsole::RequireArgs(args, 1)) return false;
    if (StringUtil::ParseBool(args[0]))
        CommandConsole::AddFrameHook(name, body);
    else
        CommandConsole::RemoveFrameHook(name);
    return true;
}

// Reads a held key on window 0. Without a key service every key reads as up, so the free camera
// cannot move.
bool Key(int key) {
    const auto& runtime = CommandConsole::runtime;
    return runtime.key && runtime.key(key, 0);
}

// The debug colour is restored on every way out of a drawing hook.
struct KeepDebugColor {
    // The colour is captured at construction, so any colour the hook body sets afterwards is
    // undone on every return that follows.
    Color saved = Debug::GetColor();
    ~KeepDebugColor() { Debug::SetColor(saved); }
};

}  // namespace

void CommandsRender::FpsLimit(Arguments& args) {
    if (!CommandConsole::RequireArgs(args, 1)) return;
    // A present but unreadable number falls back to 1500. Zero or negative means effectively
    // uncapped: 0 becomes 1000000, an interval of 1e-6 s, while 60 gives about 0.0167 s.
    int fps = Args::Get<int>(args, 0, 1500);
    if (fps <= 0) fps = 1000000;
    // Straight into the interval: the engine's cap stops at 1500, this command does not.
    if (CommandConsole::runtime.frameInterval) *CommandConsole::runtime.frameInterval = 1.0 / fps;
    LogSuccess("Set fps cap to: " + std::to_string(fps));
}

void CommandsRender::ShowMeshBounds(Arguments& args) { SwitchHook(args, kMeshBoundsHook, &DrawMeshBounds); }

void CommandsRender::ShowLightBounds(Arguments& args) { SwitchHook(args, kLightBoundsHook, &DrawLightBounds); }

void CommandsRender::Culling(Arguments& args) {
    if (!CommandConsole::RequireArgs(args, 1)) return;
    // Whatever StringUtil::ParseBool makes of the text becomes the flag directly; there is no
    // message.
    VkRender::cullingEnabled = StringUtil::ParseBool(args[0]);
}

void CommandsRender::ShowOctreeTransform(Arguments& args) {
    // Nothing more is printed when switching off. A missing argument has already printed its error
    // inside SwitchHook.
    if (!SwitchHook(args, kOctreeHook, &ShowOctTransform) || !StringUtil::ParseBool(args[0])) return;
    LogSuccess("Showing Spatial Transform Map of mainCamera's Scene.");
    // The hook stays installed either way; the warning is only informational.
    if (Orv::mainCamera && Orv::mainCamera->GetScene() && !Orv::mainCamera->GetScene()->IsSpatialTransformMapEnabled())
        LogWarning("mainCamera's Scene does not have Spatial Transform Map enabled.");
}

void CommandsRender::Freecam(Arguments& args) {
    if (!CommandConsole::RequireArgs(args, 1)) return;
    if (!StringUtil::ParseBool(args[0])) {
        CommandConsole::RemoveFrameHook(kFreecamHook);
        LogSuccess("Freecam disabled");
        return;
    }
    CommandConsole::FrameHook* hook = CommandConsole::AddFrameHook(kFreecamHook, &FreecamUpdate);
    // A null result means a freecam hook already exists, so nothing new is created and no message
    // is printed.
    if (hook == nullptr) return;
    LogSuccess("Freecam enabled");
    // The state is constructed only after a successful add, so the main camera is left untouched
    // when freecam is already on. Removing the hook destroys this state, which restores that
    // camera.
    hook->state = sptr<void*>(new flHeap_freecam());
}

int CommandsRender::DrawMeshBounds(void*) {
    // Returns -1 while there is no main camera or scene; the hook stays installed and tries again
    // next frame.
    if (!Orv::mainCamera || Orv::mainCamera->GetScene() == nullptr) return -1;
    Scene& scene = *Orv::mainCamera->GetScene();
    KeepDebugColor keep;
    Debug::SetColor(1, 0.34f, 0.14f, 1);
    for (const IRenderable* renderable : scene.renderables) {
        const sptr<Mesh*> mesh = renderable ? renderable->GetMesh() : sptr<Mesh*>();
        if (!mesh || renderable->transform == nullptr) continue;
        const Bounds& bounds = mesh->bounds;
        // Meshes with zero-size bounds are skipped, so empty bounds never draw a cube.
        if (bounds.size == Vector3(0, 0, 0)) continue;
        Vector3 centre, size;
        // Combines the local bounds with the renderable's transform to give a world-space centre
        // and size.
        Bounds::ToWorldBox(bounds, *renderable->transform, centre, size);
        Debug::DrawCube(centre, size, kNoRotation);
    }
    for (const auto& renderer : scene.instanceRenderers) {
        if (!renderer) continue;
        const Vector3 scale = renderer->transform.GetScale();
        const Vector3& size = renderer->bounds.size;
        // For instance renderers the centre is offset by the transform position only, and the size
        // is scaled per axis. For example, size (2,2,2) at scale (1,3,1) draws a 2x6x2 cube.
        Debug::DrawCube(renderer->bounds.centre + renderer->transform.GetPosition(),
                        Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z), kNoRotation);
    }
    return 0;
}

int CommandsRender::DrawLightBounds(void*) {
    if (!Orv::mainCamera || Orv::mainCamera->GetScene() == nullptr) return -1;
    KeepDebugColor keep;
    for (const auto& light : Orv::mainCamera->GetScene()->lights) {
        if (!light) continue;
        Color color = light->GetColor();
        const Vector3 position = light->GetPosition();
        // Each light draws in its own colour: a sphere of its range and a unit cube at its
        // position. It then draws a fainter sphere, 50 units larger, at alpha 0.4.
        Debug::SetColor(color);
        Debug::DrawSphere(position, light->GetRange());
        Debug::DrawCube(position, Vector3(1, 1, 1), kNoRotation);
        color.a = 0.4f;
        Debug::SetColor(color);
        Debug::DrawSphere(position, light->GetRange() + 50);
    }
    return 0;
}

int CommandsRender::ShowOctTransform(void*) {
    if (!Orv::mainCamera || Orv::mainCamera->GetScene() == nullptr) return -1;
    Orv::mainCamera->GetScene()->spatialTransformMap.DebugDraw();
    return 0;
}

CommandsRender::flHeap_freecam::flHeap_freecam() {
    camera = Camera::Create(1920, 1080, 0);
    const sptr<Camera*> main = Orv::mainCamera;
    if (main) {
        // Lens values are copied only from a perspective main camera; an orthographic one leaves
        // the free camera's lens at its defaults.
        if (!main->IsOrthographic()) {
            camera->SetFov(main->GetFov());
            camera->SetNearPlane(main->GetNearPlane());
            camera->SetFarPlane(main->GetFarPlane());
        }
        camera->SetClearColor(main->GetClearColor());
        camera->renderOrder = main->renderOrder;
        // Seeds the angles that FreecamUpdate accumulates, so the view starts where the main
        // camera was looking.
        euler = main->GetRotation().ToEulerWrapped();
    } else {
        // With no main camera there is nothing to copy or disable. previousMainCamera stays empty,
        // and the destructor then leaves mainCamera null.
        camera->renderOrder = 9999999.0f;
    }
    camera->SetRenderTargetWindow(0);
    camera->SetAutoResize(true);
    camera->clearMode = 2;  // 3D content only
    previousMainCamera = main;
    if (main) {
        main->SetEnabled(false);
        camera->SetPosition(main->GetPosition());
        camera->SetRotation(main->GetRotation());
    }
}

CommandsRender::flHeap_freecam::~flHeap_freecam() {
    // The free camera is destroyed first; then the saved camera is re-enabled and made main again,
    // or mainCamera becomes null when none was saved.
    camera.Destroy();
    if (previousMainCamera) previousMainCamera->SetEnabled(true);
    Orv::mainCamera = previousMainCamera;
    previousMainCamera = {};
}

int CommandsRender::FreecamUpdate(void* state) {
    if (state == nullptr) return -1;
    auto& s = *static_cast<flHeap_freecam*>(state);
    // Set on every run, even without the right button held, so the free camera remains main for as
    // long as the hook exists.
    Orv::mainCamera = s.camera;
    const auto& runtime = CommandConsole::runtime;
    // The step is speed times delta time: speed 5 at 0.02 s moves 0.1 units per held key. Without
    // a deltaTime service the step is zero.
    const float step = static_cast<float>(s.speed * (runtime.deltaTime ? runtime.deltaTime() : 0.0));
    // Movement, look and speed changes happen only while the right mouse button is held on window
    // 0.
    if (!s.camera || !runtime.mouseButton || !runtime.mouseButton(kRightButton, 0)) return 0;

    Transform3D& transform = s.camera->GetTransform();
    const Vector3 forward = transform.GetForward();
    const Vector3 right = transform.GetRight();
    Vector3 move(0, 0, 0);
    if (Key(kKeyW)) move = move + forward * step;
    if (Key(kKeyS)) move = move - forward * step;
    if (Key(kKeyA)) move = move - right * step;
    if (Key(kKeyD)) move = move + right * step;
    // Space and left shift move along world y, while W/A/S/D follow the camera's own forward and
    // right axes.
    if (Key(kKeySpace)) move.y += step;
    if (Key(kKeyLeftShift)) move.y -= step;

    const Vector2 delta = runtime.mouseDelta ? runtime.mouseDelta() : Vector2();
    // Half a degree per pixel of mouse movement. For example, 10 pixels to the right changes yaw
    // by -5 and 10 pixels up changes pitch by +5.
    s.euler.AddEulerRotation(Quaternion::Euler(0, -0.5f * delta.x, 0));
    s.euler.AddEulerRotation(Quaternion::Euler(0.5f * delta.y, 0, 0));
    transform.SetPosition(transform.GetPosition() + move);
    // The rotation is rebuilt each frame from the accumulated angles in YXZ order, replacing
    // whatever rotation the transform held.
    transform.SetRotation(Quaternion::EulerYXZ(s.euler));
    // Each wheel unit adds one unit per second to the speed.
    if (runtime.scroll) s.speed += runtime.scroll(0);
    return 0;
}

}  // namespace orv::commands
