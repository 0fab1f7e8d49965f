/*
 * Runs the camera lifecycle and keeps the engine-wide camera list and main camera. It also
 * installs hooks that let the scene and window code reach cameras. Setters mostly raise dirty
 * flags. Update, called once per frame through the scene hook, follows the target window's size,
 * rebuilds the view when the transform moved, and rebuilds the projection, uniform blocks and
 * frustum only when their flags are set. A render target links the camera into a window's camera
 * list or, through CameraDevice hooks, to a render texture. Render passes are built per slot and
 * released through CameraDevice.
 */
#include "scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Fatal.h"
#include "core/Log.h"
#include "gpu/RenderPass.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowLookup.h"
#include "scene/Canvas.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"

namespace Orv {
// Never destroyed: cameras deleted during static destruction must still find the list.
std::vector<orv::Camera*>& cameras = *new std::vector<orv::Camera*>();
orv::sptr<orv::Camera*> mainCamera;
}  // namespace Orv

namespace orv {

namespace {

// Seams of the scene and gpu layers that the cameras serve.
const bool hooksInstalled = [] {
    // Runs once during static initialisation and overwrites whatever these hooks held before.
    Transform::cameraTransformOf = [](Camera* camera) -> Transform* { return camera->transformPointer; };
    Scene::hooks.updateCamera = [](Camera& camera) { camera.Update(); };
    // A destroyed window's cameras leave its list while it still exists and keep no target.
    Graphics::detachWindowCamera = [](Camera& camera) { camera.DetachRenderTarget(false); };
    return true;
}();

// Removes only the first occurrence; a camera not in the list is a no-op.
void EraseFirst(std::vector<Camera*>& list, Camera* camera) {
    const auto found = std::find(list.begin(), list.end(), camera);
    if (found != list.end()) list.erase(found);
}

}  // namespace

sptr<Camera*> Camera::Create(const int32_t& width, const int32_t& height, uint8_t renderMode) {
    Scene* active = Orv::GetActiveScene();
    if (active == nullptr) FatalError("Camera::Create needs an active scene.");
    sptr<Camera*> handle(new Camera(width, height, renderMode));
    handle.Lock();
    handle->scene = active;
    // AddTracked records the list position in sceneListIndex, which the destructor hands to
    // RemoveTracked.
    Scene::AddTracked(active->cameras, handle, handle->sceneListIndex);
    handle->canvas = Canvas::CreateForCamera(CanvasScalingMode::Stretch_XY, handle, active);
    return handle;
}

Camera::Camera(const int32_t& width, const int32_t& height, uint8_t mode) {
    (void)hooksInstalled;
    // Every position and rotation call goes through this pointer, which starts at the embedded
    // transform.
    transformPointer = &transform;
    pixelSize = Vector2Int(width, height);
    blitChain.owner = blitCommand.camera = this;
    // Negative sizes are clamped to 0 before the unsigned cast.
    blitCommand.SetResolution(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0)));
    // pixelSize must be set first, because BuildProjection reads it for the aspect and canvas
    // size.
    projection = BuildProjection(orthographic, false);
    canvasProjection = BuildProjection(true, true);
    sceneBlockDirty = canvasBlockDirty = true;
    // The canvas pass looks at the canvas plane from an unrotated camera at (0, 0, 5000).
    canvasView = BuildView(Quaternion(), Vector3(0.0f, 0.0f, kCanvasViewZ));
    frustum = Frustum::FromCamera(*this, orthographic);
    // Forced, because the cached view position and angles may already match the fresh transform
    // and the view would otherwise never be built.
    UpdateView(true);
    SetRenderMode(mode);
    Orv::cameras.push_back(this);
}

Camera::~Camera() {
    // The canvas is destroyed first. The scene list, the target's camera list and the render
    // passes are left afterwards.
    canvas.Destroy();
    EraseFirst(Orv::cameras, this);
    if (scene != nullptr) scene->RemoveTracked(scene->cameras, this, &Camera::sceneListIndex);
    ClearRenderTarget();
    FreeRenderPasses();
    if (Orv::mainCamera.Get() == this) Orv::mainCamera = nullptr;
}

// --- per frame ---------------------------------------------------------------------------------

void Camera::Update() {
    // Only window targets with autoResize follow their size; render textures and untargeted
    // cameras are left alone.
    if (targetKind == Target_Window && target != nullptr && autoResize) {
        const Window& window = *static_cast<Window*>(target);
        // A window with a zero side (minimised) keeps the last size: a zero size would give
        // NaN projections and a zero-sized canvas.
        const bool drawable = window.pixelSize.x > 0.0f && window.pixelSize.y > 0.0f;
        // While the window's rebuildDelay is non-zero, the canvas projection is refreshed from the
        // window's pixelSize every frame.
        if (window.rebuildDelay != 0.0f && drawable) RefreshCanvasProjection(window.pixelSize.x, window.pixelSize.y);
        Vector2Int size;
        // Resizes only when the target size differs from the one given to the last Resize. A zero
        // side makes TargetPixelSize false, so the size is kept.
        if (TargetPixelSize(size) && !(size == targetSize))
            Resize(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));
    }
    UpdateView(false);
    // The projection is rebuilt only when it is marked dirty, but a view change alone still
    // rebuilds the block and the frustum.
    if (sceneBlockDirty) {
        if (projectionDirty) {
            projection = BuildProjection(orthographic, false);
            projectionDirty = false;
        }
        sceneBlockDirty = false;
        sceneBlock.viewProjection = projection * view;
        sceneBlock.world = transform.GetWorldMatrix();
        frustum = Frustum::FromCamera(*this, orthographic);
    }
    if (canvasBlockDirty) {
        canvasBlockDirty = false;
        canvasBlock.viewProjection = canvasProjection * canvasView;
        canvasBlock.world = transform.GetWorldMatrix();
    }
}

void Camera::UpdateView(bool force) {
    // The view is rebuilt when the Euler angles or position differ from the cached ones. A
    // setter's flag or `force` skips the comparison.
    const Vector3 angles = transformPointer->GetRotation().ToEuler();
    const Vector3 position = transformPointer->GetPosition();
    if (!viewRefreshForced && !force && position == viewPosition && angles == viewAngles) return;
    viewPosition = position;
    viewAngles = angles;
    view = BuildView(transformPointer->GetRotation(), position);
    sceneBlockDirty = true;
    viewRefreshForced = false;
}

Matrix4x4 Camera::BuildView(const Quaternion& rotation, const Vector3& p) {
    const Vector3 r = rotation.GetRight(), u = rotation.GetUp(), f = rotation.GetForward();
    Matrix4x4 m = Matrix4x4::identity;
    m[0] = -r.x, m[4] = -r.y, m[8] = -r.z;
    m[1] = -u.x, m[5] = -u.y, m[9] = -u.z;
    m[2] = -f.x, m[6] = -f.y, m[10] = -f.z;
    // The translation is the axes dotted with p while the axes are negated. A world point x
    // therefore maps to -(axis · (x - p)), which puts the camera's own position at the origin.
    m[12] = r.Dot(p), m[13] = u.Dot(p), m[14] = f.Dot(p);
    m[15] = 1.0f;
    return m;
}

Matrix4x4 Camera::BuildProjection(bool ortho, bool canvasProjectionRule, float widthOverride, float heightOverride) const {
    const float w = widthOverride == -1.0f ? static_cast<float>(pixelSize.x) : widthOverride;
    const float h = heightOverride == -1.0f ? static_cast<float>(pixelSize.y) : heightOverride;
    Matrix4x4 m = Matrix4x4::zero;
    if (ortho) {
        const float unit = Canvas::GetUnitHeight();
        const float width = canvasProjectionRule ? w / unit : orthoWidth;
        const float height = canvasProjectionRule ? h / unit : orthoHeight;
        const float depth = canvasProjectionRule ? kCanvasDepth : farPlane;
        // For example, orthoWidth 2, orthoHeight 2 and farPlane 1000 give m[0] = -1, m[5] = -1 and
        // m[10] = -0.001.
        m[0] = 2.0f / -width;
        m[5] = 2.0f / -height;
        // Depth d in front of the camera maps to d / depth: the device's 0..1 clip range covers
        // the whole volume (2 / depth would clip everything beyond half of it).
        m[10] = -(1.0f / depth);
        m[15] = 1.0f;
        return m;
    }
    const float aspect = w / h;
    // fov is horizontal, so it is converted to a vertical angle. For example, 80° at 1920x1080
    // (aspect 1.778) gives tan 40° = 0.839, 0.839 / 1.778 = 0.472 and a vertical angle of about
    // 50.6°. That makes top = 0.0472 and right = 0.0839 at near 0.1, so m[0] ≈ -1.19.
    const float vertical = 2.0f * std::atan(std::tan(fov * kDegreesToRadians / 2.0f) / aspect);
    const float top = nearPlane * std::tan(0.5f * vertical);
    const float right = top * aspect;
    m[0] = -nearPlane / right;
    m[5] = -nearPlane / top;
    m[10] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    m[11] = -1.0f;
    m[14] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
    return m;
}

Vector4 Camera::WorldToScreenPoint(const Vector3& point) {
    // The view is brought up to date, but `projection` is the one from the last Update. A
    // projection marked dirty since then is not used yet.
    UpdateView(false);
    Vector4 c = (projection * view) * Vector4(point.x, point.y, point.z, 1.0f);
    // Only an exact zero w is replaced; tiny non-zero w values divide as they are.
    if (c.w == 0.0f) c.w = 0.00001f;
    return {c.x / c.w, c.y / c.w, c.z / c.w, c.w};
}

void Camera::Render() { FatalError("Camera::Render() was set up for OpenGL but never Vulkan."); }

// --- size and target ---------------------------------------------------------------------------

bool Camera::TargetPixelSize(Vector2Int& size) const {
    if (targetKind == Target_Window && target != nullptr) {
        // The window's framebufferSize is used here, while Update's canvas refresh uses its
        // pixelSize.
        size = static_cast<const Window*>(target)->framebufferSize;
    } else if (targetKind == Target_RenderTexture && target != nullptr) {
        // Without the size hook, a render texture target reports failure and no resize happens.
        if (CameraDevice::renderTextureSize == nullptr) return false;
        size = CameraDevice::renderTextureSize(*static_cast<const RenderTexture*>(target));
    } else {
        size = Vector2Int(kDefaultWidth, kDefaultHeight);
    }
    return size.x > 0 && size.y > 0;
}

void Camera::Resize(uint32_t width, uint32_t height) {
    targetSize = Vector2Int(static_cast<int32_t>(width), static_cast<int32_t>(height));
    // The result is truncated. For example, 1001 x 0.5 = 500.5 becomes 500.
    pixelSize = Vector2Int(static_cast<int32_t>(static_cast<float>(width) * renderScale),
                           static_cast<int32_t>(static_cast<float>(height) * renderScale));
    // The scene projection waits for the next Update; the canvas projection below is rebuilt at
    // once.
    projectionDirty = sceneBlockDirty = canvasBlockDirty = true;
    blitCommand.SetResolution(uint32_t(std::max(pixelSize.x, 0)), uint32_t(std::max(pixelSize.y, 0)));
    canvasProjection = BuildProjection(true, true);
    if (Canvas* own = canvas.Get()) own->RefreshSize(nullptr, -1.0f, -1.0f);
}

void Camera::SetRenderScale(float scale) {
    renderScale = scale;
    Resize(static_cast<uint32_t>(targetSize.x), static_cast<uint32_t>(targetSize.y));
}

void Camera::SetAutoResize(bool on) {
    autoResize = on;
    Vector2Int size;
    // Switching off only clears the flag; the current size is kept.
    if (on && TargetPixelSize(size)) Resize(static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));
}

void Camera::RefreshCanvasProjection(float width, float height) {
    canvasProjection = BuildProjection(true, true, width, height);
    if (Canvas* own = canvas.Get()) own->RefreshSize(nullptr, width, height);
    canvasBlockDirty = true;
}

void Camera::SetRenderTargetWindow(int32_t id) {
    // The old target is cleared first, so an unknown id leaves the camera with no target.
    ClearRenderTarget();
    Window* window = Orv::FindWindow(id);
    if (window == nullptr) {
        LogError("Camera::SetRenderTargetWindow: no window with id " + std::to_string(id) + "; the camera has no target.");
        return;
    }
    targetKind = Target_Window;
    target = window;
    // The passes are rebuilt later for the new target. The window keeps this camera in its list
    // until ClearRenderTarget or the detach hook removes it.
    renderPassesDirty = true;
    window->cameras.push_back(this);
}

void Camera::ClearRenderTarget() {
    // At most one branch runs, chosen by targetKind; the render texture side needs its hook.
    if (target != nullptr && targetKind == Target_Window) EraseFirst(static_cast<Window*>(target)->cameras, this);
    if (target != nullptr && targetKind == Target_RenderTexture && CameraDevice::detachFromRenderTexture != nullptr)
        CameraDevice::detachFromRenderTexture(*static_cast<RenderTexture*>(target), *this);
    targetKind = Target_None;
    target = nullptr;
    FreeRenderPasses();
}

void Camera::DetachRenderTarget(bool targetDestroyed) {
    // When the target is not being destroyed, the camera leaves its list normally. When it is, the
    // camera only forgets the pointer and leaves the dying target's list alone.
    if (!targetDestroyed) {
        ClearRenderTarget();
        return;
    }
    targetKind = Target_None;
    target = nullptr;
    FreeRenderPasses();
}

void Camera::CreateRenderPasses() {
    FreeRenderPasses();
    // Render mode 1 draws 3D with a depth pre-pass: the passes that hold the 3D draws get two
    // subpasses (the first ones for clear modes 0 and 2, the second ones for clear mode 1).
    const bool prepass = renderMode == 1;
    const bool firstPrepass = prepass && (clearMode == 0 || clearMode == 2);
    const bool secondPrepass = prepass && clearMode == 1;
    // Records the clear mode the passes were built for, so that a later change of clearMode can be
    // told apart.
    renderPassesClearMode = clearMode;
    const bool targetToShaderRead = targetKind == Target_RenderTexture;
    for (uint8_t slot = 0; slot < renderPasses.size(); ++slot) {
        // Only slots 0 and 3 clear colour. Blit slots 0 to 2 always end shader-readable, and
        // target slots do so only for a render texture. For example, render mode 1 with clear mode
        // 1 puts the pre-pass only in slots 2 and 5, while clear mode 0 puts it in slots 0, 1, 3
        // and 4.
        const bool clearColour = slot == Pass_BlitFirst || slot == Pass_TargetFirst;
        const bool shaderRead = slot < Pass_TargetFirst || targetToShaderRead;
        const bool second = slot == Pass_BlitSecond || slot == Pass_TargetSecond;
        vk::CreateRenderPass(renderPasses[slot], clearColour ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD,
                             VK_ATTACHMENT_LOAD_OP_CLEAR, second ? secondPrepass : firstPrepass, shaderRead, true);
    }
    renderPassesDirty = false;
}

void Camera::FreeRenderPasses() {
    for (VkRenderPass& pass : renderPasses) {
        // Without the release hook, the handle is only set to null.
        if (pass != VK_NULL_HANDLE && CameraDevice::releaseRenderPass != nullptr) CameraDevice::releaseRenderPass(pass);
        pass = VK_NULL_HANDLE;
    }
}

Window* Camera::GetRenderWindow() const {
    // Both checks are fatal, so callers must know targetKind before asking.
    if (target == nullptr) FatalError("Camera's renderTarget was nullptr");
    if (targetKind != Target_Window) FatalError("Tried to get non-screen renderTarget cast as a screen.. that doesn't work dumbass.");
    return static_cast<Window*>(target);
}

RenderTexture* Camera::GetRenderTexture() const {
    if (target == nullptr) FatalError("Camera's renderTarget was nullptr");
    if (targetKind != Target_RenderTexture)
        FatalError("Tried to get non-texture renderTarget cast as a texture.. that doesn't work dumbass.");
    return static_cast<RenderTexture*>(target);
}

// --- settings ----------------------------------------------------------------------------------

void Camera::SetLayerMask(uint64_t mask) {
    layerMask = mask;
    // The camera's own canvas mirrors the mask.
    if (Canvas* own = canvas.Get()) own->layerMask = mask;
}

void Camera::SetRenderMode(uint8_t mode) {
    renderMode = mode;
    // Only flags the passes; CreateRenderPasses rebuilds them.
    renderPassesDirty = true;
}

// The projection is rebuilt at the next Update.
void Camera::MarkProjectionDirty() { projectionDirty = sceneBlockDirty = true; }

void Camera::SetOrthographic(bool on) {
    orthographic = on;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float width, float height, float farDistance) {
    orthoWidth = width;
    orthoHeight = height;
    // The same far plane is used by the perspective projection.
    farPlane = farDistance;
    MarkProjectionDirty();
}

void Camera::SetFov(float degrees) {
    fov = degrees;
    MarkProjectionDirty();
}

void Camera::SetNearPlane(float distance) {
    nearPlane = distance;
    MarkProjectionDirty();
}

void Camera::SetFarPlane(float distance) {
    farPlane = distance;
    MarkProjectionDirty();
}

void Camera::SetClearColor(const Color& srgb) {
    // The colour is converted once and written to both blocks; the sRGB clearColor field is not
    // touched.
    sceneBlock.clearColor = canvasBlock.clearColor = srgb.ToLinear();
    sceneBlockDirty = canvasBlockDirty = true;
}

sptr<Canvas*> Camera::GetCanvas() const { return canvas; }

// --- placement ---------------------------------------------------------------------------------

void Camera::SetPosition(const Vector3& position) {
    transformPointer->SetPosition(position);
    // Forces a view rebuild at the next UpdateView even when the position did not change.
    viewRefreshForced = true;
}

void Camera::SetPosition(float x, float y) {
    transformPointer->SetPosition(x, y);
    viewRefreshForced = true;
}

void Camera::SetPositionX(float x) {
    transformPointer->SetPositionX(x);
    viewRefreshForced = true;
}

void Camera::SetPositionY(float y) {
    transformPointer->SetPositionY(y);
    viewRefreshForced = true;
}

void Camera::SetPositionZ(float z) {
    transformPointer->SetPositionZ(z);
    viewRefreshForced = true;
}

void Camera::SetRotation(const Quaternion& rotation) {
    transformPointer->SetRotation(rotation);
    viewRefreshForced = true;
}

void Camera::SetParent(sptr<Object3D*> parent) {
    transformPointer->SetParent(parent);
    // A new parent can move the world placement, so the view rebuild is forced.
    viewRefreshForced = true;
}

void Camera::SetLocalPosition(float x, float y, float z) {
    transformPointer->SetLocalPosition(x, y, z);
    viewRefreshForced = true;
}

void Camera::SetLocalPositionZ(float z) {
    transformPointer->SetLocalPositionZ(z);
    viewRefreshForced = true;
}

}  // namespace orv
