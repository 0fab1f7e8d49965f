#pragma once
// Canvases: roots of 2D layouts, measured in UI units (camera pixels / (540 x UI scale)) and
// drawn by their camera's 2D pass. Every camera owns one; further canvases hang below a camera's
// canvas or another canvas.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Sptr.h"
#include "core/Vector2.h"
#include "scene/Transform2D.h"

namespace orv {

class Camera;
class Object2D;
class Scene;
class Window;

/// How a canvas is meant to follow its camera; stored and reported, not applied to the size.
enum class CanvasScalingMode : uint8_t {
    Pixel_Perfect = 0,
    Stretch_XY = 1,
    Stretch_X_Crop_Y = 2,
    Stretch_Y_Crop_X = 3,
    Stretch_X_Preserve_Y = 4,
    Stretch_Y_Preserve_X = 5,
    Stretch_XY_Preserve_Aspect = 6,
    None = 7,
};

/// The root of a 2D layout: a root transform, its 2D objects and child canvases. Held by
/// handles; lives until its parent, its scene (canvases without a camera), its camera (the
/// camera's own canvas) or its handle destroys it. Main thread only.
class Canvas {
public:
    /// UI units per 540 pixels at scale 1.
    static constexpr float kReferenceHeight = 540.0f;
    /// Range of the UI scale.
    static constexpr float kMinUiScale = 0.01f, kMaxUiScale = 1000.0f;

    /// A canvas below the bound canvas (below its camera's own canvas when it has a camera),
    /// in a locked handle. Width and height are not used. Fatal without a bound canvas.
    static sptr<Canvas*> Create(uint8_t scalingMode, float width, float height);
    /// The camera's own canvas: no parent, joins `scene`'s canvases list.
    static sptr<Canvas*> CreateForCamera(CanvasScalingMode scalingMode, const sptr<Camera*>& camera, Scene* scene);
    /// Leaves its scene and parent, destroys its child canvases and objects, and unbinds.
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    /// Stores the mode and refreshes the size; width and height are not used.
    void SetScalingMode(uint8_t mode, const float& width = -1.0f, const float& height = -1.0f);
    CanvasScalingMode GetScalingMode() const { return scalingMode; }
    /// With a parent takes its size; otherwise (w, h) pixels (-1: the camera's pixel size)
    /// divided by the UI unit height. Then lays out again. Fatal with -1 and no camera.
    void RefreshSize(Window* window, float w, float h);
    /// Resizes the child canvases and lays out every root object again.
    void RefreshLayout();
    /// Shows or hides the canvas (and its direct children); showing refreshes the size.
    void SetVisible(bool on, bool includeChildren);
    bool IsVisible() const { return visible; }
    /// Makes `child` a child of this canvas with this canvas's camera and scene.
    void AddChildCanvas(const sptr<Canvas*>& child);
    /// Moves the canvas to another scene's canvases list; null leaves every list.
    void SetScene(Scene* newScene);
    /// Appends the object, sets its transform's canvas and lays it out.
    void AddObject(const sptr<Object2D*>& object);
    /// Erases the object (when on this canvas) and clears its transform's canvas.
    void RemoveObject(const sptr<Object2D*>& object);
    void RemoveObject(Object2D* object);
    /// A copy of the objects list.
    std::vector<sptr<Object2D*>> GetObjects() const { return objects; }
    /// The name, writable through the reference.
    std::string& GetName() { return name; }
    /// The camera's target size divided by 540, or (0, 0) without a camera.
    Vector2 GetUnitSize() const;
    /// Size in UI units.
    const Vector2& GetSize() const { return size; }
    Canvas* GetParent() const { return parent; }
    const std::vector<sptr<Canvas*>>& GetChildren() const { return children; }
    Scene* GetScene() const { return scene; }
    /// The root transform.
    CanvasTransform2D& GetTransform() { return transform; }

    /// Start-up: the UI scale from `uiScale` ("auto" or empty: main window height / 1440).
    static void Init();
    /// Sets the UI scale (clamped to 0.01..1000); a change resizes every camera's canvas.
    static void SetUiScale(float scale);
    /// The UI unit height / 540.
    static float GetUiScale() { return unitHeight / kReferenceHeight; }
    /// Pixels per UI unit: 540 x the UI scale.
    static float GetUnitHeight() { return unitHeight; }

    const SptrManager* self = nullptr;   ///< this canvas's own handle record (not a reference)
    Scene* scene = nullptr;              ///< whose canvases list holds the canvas
    float aspect = 1.0f;                 ///< size.x / size.y
    bool visible = true;
    int32_t windowId = 0;                ///< the window the canvas belongs to
    bool exemptFromCulling = true;       ///< the renderer skips the frustum test for its objects
    int32_t sceneListIndex = 0;          ///< position in the scene's canvases list; -1 in none
    uint64_t layerMask = 1;              ///< given to objects created on the canvas
    std::string name;                    ///< a free label
    sptr<Camera*> camera;                ///< draws the canvas; none: not drawn
    Vector2 size{0, 0};                  ///< UI units
    bool destroying = false;             ///< set first in the destructor
    CanvasScalingMode scalingMode = CanvasScalingMode::Pixel_Perfect;
    Canvas* parent = nullptr;            ///< not owned
    std::vector<sptr<Object2D*>> objects;       ///< each stores its index here
    std::vector<Object2D*> objectDrawOrder;     ///< refilled by the renderer
    std::vector<sptr<Canvas*>> children;        ///< in the order added
    CanvasTransform2D transform;                ///< embedded root, no GPU slot

private:
    Canvas();
    // Takes ownership of a new canvas in a locked handle that knows its own record.
    static sptr<Canvas*> Adopt(Canvas* canvas);
    // Leaves the scene's canvases list (nothing while that scene is being destroyed).
    void LeaveScene();

    static inline float unitHeight = kReferenceHeight;
};

}  // namespace orv

namespace Orv {
/// Binds the canvas new 2D objects are created on; an empty handle binds the main camera's.
void BindCanvas(const orv::sptr<orv::Canvas*>& canvas);
/// Binds the main camera's canvas again (clears the binding without a main camera).
void UnbindCanvas(int32_t windowId = 0);
/// A copy of the bound canvas handle.
orv::sptr<orv::Canvas*> GetBoundCanvas();
}  // namespace Orv
