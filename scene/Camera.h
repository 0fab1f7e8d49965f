#pragma once
// Render viewpoints: a 3D transform, a perspective or orthographic projection, a canvas
// projection for the camera's own 2D canvas, the view frustum and the two uniform blocks the
// renderer uploads, and a render target.
#include <vulkan/vulkan.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/Color.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "scene/Blit.h"
#include "scene/Frustum.h"
#include "scene/Transform3D.h"

namespace orv {

class Canvas;
class Object3D;
class RenderTexture;
class Scene;
class Window;

/// The uniform block bound as "ORV_CAMERA" (144 bytes): view-projection, the camera's world
/// matrix, and the linear clear colour.
struct CameraBlock {
    Matrix4x4 viewProjection = Matrix4x4::identity;
    Matrix4x4 world = Matrix4x4::identity;
    Color clearColor{0, 0, 0, 1};  ///< linear
};
static_assert(sizeof(CameraBlock) == 144, "the shaders read the camera block as 144 bytes");

/// Seam to the device and render-texture code above the scene; each entry may be null.
struct CameraDevice {
    /// Queues a render pass for destruction at the next frame begin.
    static inline void (*releaseRenderPass)(VkRenderPass pass) = nullptr;
    /// The width and height of a render texture, pixels.
    static inline Vector2Int (*renderTextureSize)(const RenderTexture& texture) = nullptr;
    /// Removes the camera from the render texture's camera list.
    static inline void (*detachFromRenderTexture)(RenderTexture& texture, Camera& camera) = nullptr;
};

/// A render viewpoint, held by handles (`Camera::Create`). Looks along the forward vector of
/// its transform's world rotation. Main thread only.
class Camera {
public:
    /// What `target` points at.
    enum TargetKind : uint8_t { Target_Window = 0, Target_RenderTexture = 1, Target_None = 2 };
    /// Depth range of the canvas projection (units).
    static constexpr float kCanvasDepth = 20000.0f;
    /// The canvas view looks from this z down -z, unrotated.
    static constexpr float kCanvasViewZ = 5000.0f;
    /// Size a camera without a target resizes to when auto-resize is switched on.
    static constexpr int32_t kDefaultWidth = 1920, kDefaultHeight = 1080;

    /// A camera in the active scene (fatal without one) with its own canvas, in a locked handle.
    static sptr<Camera*> Create(const int32_t& width, const int32_t& height, uint8_t renderMode);
    /// A camera of `width` x `height` pixels with no target, no scene and no canvas.
    Camera(const int32_t& width, const int32_t& height, uint8_t renderMode);
    /// Destroys the canvas, leaves the camera and scene lists and the target, frees the render
    /// passes and empties `Orv::mainCamera` when it held this camera.
    ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    /// Once per frame (from the scene): follows the target's size, rebuilds the view, and the
    /// projection, blocks and frustum that are marked dirty.
    void Update();

    /// Renders into window `id` (0 = main). An unknown id logs an error and leaves no target.
    void SetRenderTargetWindow(int32_t id);
    /// Leaves the current target's camera list; no target afterwards.
    void ClearRenderTarget();
    /// Drops the target. With `targetDestroyed` (the target is being destroyed and is going
    /// away with its camera list) only this camera changes: no target, render passes freed;
    /// otherwise ClearRenderTarget.
    void DetachRenderTarget(bool targetDestroyed);
    /// Queues every render pass for deferred destruction and clears them.
    void FreeRenderPasses();
    /// Render pass slots: the blit passes draw into the blit image, the target passes into the
    /// camera's own target; "first" clears colour, the others load it.
    enum RenderPassSlot : uint8_t {
        Pass_BlitFirst = 0, Pass_BlitLoad = 1, Pass_BlitSecond = 2,
        Pass_TargetFirst = 3, Pass_TargetLoad = 4, Pass_TargetSecond = 5,
    };
    /// Frees the six passes, creates them again (depth always cleared; the target passes end
    /// shader-readable for a render texture, ready to present for a window) and clears the
    /// rebuild flag. Main thread; needs the device.
    void CreateRenderPasses();
    /// The target window; fatal when there is no target or it is a render texture.
    Window* GetRenderWindow() const;
    /// The target render texture; fatal when there is no target or it is a window.
    RenderTexture* GetRenderTexture() const;

    /// Follow the target's size; switching on resizes at once (no target: 1920 x 1080).
    void SetAutoResize(bool on);
    /// New target size (pixels); pixel size = target size x render scale, truncated.
    void Resize(uint32_t width, uint32_t height);
    /// Stores the scale and resizes to the current target size.
    void SetRenderScale(float scale);
    float GetRenderScale() const { return renderScale; }
    /// Rebuilds the canvas projection for a width x height pixel area and resizes the canvas.
    void RefreshCanvasProjection(float width, float height);

    /// Layers drawn; the camera's own canvas takes the same mask.
    void SetLayerMask(uint64_t mask);
    uint64_t GetLayerMask() const { return layerMask; }
    void SetEnabled(bool on) { enabled = on; }
    /// 1: depth pre-pass; 0 and 2: standard. The render passes are rebuilt.
    void SetRenderMode(uint8_t mode);
    void SetOrthographic(bool on);
    bool IsOrthographic() const { return orthographic; }
    /// Full width and height of the orthographic volume and its far plane (world units).
    void SetOrthographicSize(float width, float height, float farPlane);
    /// (ortho width, ortho height, far - near).
    Vector3 GetOrthographicSize() const { return {orthoWidth, orthoHeight, farPlane - nearPlane}; }
    /// Horizontal field of view (degrees).
    void SetFov(float degrees);
    void SetNearPlane(float distance);
    void SetFarPlane(float distance);
    float GetFov() const { return fov; }
    float GetNearPlane() const { return nearPlane; }
    float GetFarPlane() const { return farPlane; }
    /// Writes the sRGB colour, converted to linear, into both blocks (the clearColor field is
    /// left alone).
    void SetClearColor(const Color& srgb);
    void SetClearColor(float r, float g, float b, float a) { SetClearColor(Color(r, g, b, a)); }
    /// The scene block's colour back in sRGB.
    Color GetClearColor() const { return sceneBlock.clearColor.ToSrgb(); }

    /// World position (the 2D form keeps z); the view is refreshed.
    void SetPosition(const Vector3& position);
    void SetPosition(float x, float y);
    void SetPositionX(float x);
    void SetPositionY(float y);
    void SetPositionZ(float z);
    /// World rotation; the view is refreshed.
    void SetRotation(const Quaternion& rotation);
    Vector3 GetPosition() const { return transformPointer->GetPosition(); }
    Quaternion GetRotation() const { return transformPointer->GetRotation(); }
    /// Hangs the camera's transform under the object's transform (fatal for an empty handle).
    void SetParent(sptr<Object3D*> parent);
    /// Position relative to the parent; the view is refreshed.
    void SetLocalPosition(float x, float y, float z);
    void SetLocalPositionZ(float z);
    float GetLocalPositionZ() const { return transformPointer->GetLocalPositionZ(); }

    Scene* GetScene() const { return scene; }
    /// A copy of the canvas handle.
    sptr<Canvas*> GetCanvas() const;
    Vector2Int GetPixelSize() const { return pixelSize; }
    /// Target size given to the last Resize (pixels).
    Vector2Int GetTargetSize() const { return targetSize; }
    /// The embedded transform.
    Transform3D& GetTransform() { return transform; }
    const Transform3D& GetTransform() const { return transform; }
    /// The point in normalised device coordinates (x, y, z divided by w; w kept). A clip w of
    /// exactly 0 is taken as 0.00001.
    Vector4 WorldToScreenPoint(const Vector3& point);
    /// Not available on this device layer: always fatal.
    void Render();

    /// Rebuilds the view when the transform moved or turned, a setter forced it, or `force`.
    void UpdateView(bool force);
    /// The view rule: rows -right, -up, -forward of the world rotation, at the world position.
    static Matrix4x4 BuildView(const Quaternion& rotation, const Vector3& position);
    /// The projection rule; an override of exactly -1 takes the pixel width or height.
    Matrix4x4 BuildProjection(bool ortho, bool canvas, float widthOverride = -1.0f, float heightOverride = -1.0f) const;

    // --- fields ---
    Vector3 viewPosition{};            ///< world position at the last view rebuild
    Vector3 viewAngles{};              ///< Euler degrees of the world rotation at the last rebuild
    bool viewRefreshForced = true;     ///< set by the position and rotation setters
    bool autoResize = true;            ///< follow the target's size
    uint64_t layerMask = 1;            ///< drawn: objects sharing a bit
    Transform3D transform;             ///< embedded, no GPU slot
    uint8_t transparentSortMode = 0;   ///< 0 distance², 1 world z, 2 along -forward
    uint8_t clearMode = 0;             ///< 0..3, clears and pass order of the recording
    float renderOrder = 0.0f;          ///< cameras are recorded in ascending order
    Color clearColor{0, 0, 0, 1};      ///< sRGB pass clear value; written directly
    Vector2Int pixelSize;              ///< render resolution
    Vector2Int targetSize;             ///< last size given to Resize
    float renderScale = 1.0f;
    Transform* transformPointer = nullptr;  ///< every position and rotation call goes through it
    Scene* scene = nullptr;            ///< not owned
    int32_t sceneListIndex = 0;        ///< position in the scene's cameras list
    bool orthographic = false;
    float orthoWidth = 2.0f, orthoHeight = 2.0f;  ///< world units
    float fov = 80.0f;                 ///< horizontal, degrees
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    uint8_t renderMode = 1;
    bool sceneBlockDirty = true;
    bool canvasBlockDirty = true;
    bool projectionDirty = false;
    bool renderPassesDirty = true;
    /// Clear mode the render passes were built for (it decides which passes hold a depth
    /// pre-pass); a different clear mode rebuilds them.
    uint8_t renderPassesClearMode = 0xFF;
    Matrix4x4 projection;
    Matrix4x4 view;
    Matrix4x4 canvasProjection;
    Matrix4x4 canvasView;
    Frustum frustum;
    CameraBlock sceneBlock;            ///< uploaded for the 3D pass
    CameraBlock canvasBlock;           ///< uploaded for the 2D pass
    sptr<Canvas*> canvas;              ///< the camera's own canvas
    bool enabled = true;
    std::array<VkRenderPass, 6> renderPasses{};  ///< clear/load x normal/blit/after depth clear
    BlitChain blitChain;               ///< post-process passes; owner = this camera
    BlitCommand blitCommand;           ///< framebuffers and blocks on the shared blit images
    uint8_t targetKind = Target_Window;
    void* target = nullptr;            ///< the Window or RenderTexture rendered into

private:
    // The window's or texture's size, or 1920 x 1080 without a target; false for a zero side.
    bool TargetPixelSize(Vector2Int& size) const;
    void MarkProjectionDirty();
};

}  // namespace orv

namespace Orv {
/// Every camera, in creation order (not owned).
extern std::vector<orv::Camera*>& cameras;
/// The main camera; emptied when that camera is destroyed.
extern orv::sptr<orv::Camera*> mainCamera;
}  // namespace Orv
