#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Sptr.h"
#include "scene/Octree.h"

namespace orv {

class BatchRenderer;
class Camera;
class Canvas;
class InstanceRenderer;
class IRenderable;
class Light;
class Object3D;
class Transform3D;

/// Seams to the modules that own the member types; installed by them, null until then.
struct SceneHooks {
    /// Per-frame camera update (view, projection, frustum).
    void (*updateCamera)(Camera& camera) = nullptr;
    /// Whether the canvas belongs to a camera (its own canvas or a child canvas of it);
    /// those end with their camera, not with the scene.
    bool (*canvasHasCamera)(Canvas& canvas) = nullptr;
    /// The post-frame upload of one instance renderer.
    void (*postFrameInstanceRenderer)(InstanceRenderer& renderer) = nullptr;
    /// The post-frame upload of a canvas's root transform and its objects, in list order.
    void (*uploadCanvas)(Canvas& canvas) = nullptr;
};

/// The container of everything placed in a world: cameras, canvases, lights, pooled 3D objects,
/// instance and batch renderers and the renderables that draw them, with two spatial indexes
/// (lights, and the Spatial Transform Map of 3D transform positions) and the largest light range.
///
/// Scenes are plain objects (`new` / `delete`), listed in `Orv::scenes` in creation order.
/// Objects join the scene that is active when they are made. Members of the handle lists store
/// their own list index (see AddTracked / RemoveTracked). Deleting a scene destroys what its
/// handle lists hold. Main thread only.
class Scene {
public:
    /// Seams to the modules that own the member types (see SceneHooks).
    static inline SceneHooks hooks{};

    /// Corners and depth of both spatial indexes at construction (they grow on demand).
    static constexpr float kIndexHalfExtent = 250.0f;
    static constexpr int kIndexDepth = 10;

    /// Empty lists, both indexes on; appends the scene to `Orv::scenes`. Does not activate it.
    explicit Scene(const std::string& name);
    /// Marks the scene destroyed, leaves `Orv::scenes` and destroys the members of the handle
    /// lists: instance renderers, batch renderers, canvases without a camera, cameras, lights,
    /// 3D objects, in that order.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// Once per frame: refreshes dirty lights, then updates the cameras, each in list order.
    void Update();
    /// The post-frame GPU pass: instance renderers, then the transforms of the 3D objects, then
    /// the canvases, each in list order.
    void PostFrameUpload();

    /// A copy of the name.
    std::string GetName() const { return name; }
    /// Whether the scene is being deleted.
    bool IsDestroyed() const { return destroyed; }
    /// The first 3D object of that exact name in list order, or an empty handle.
    sptr<Object3D*> FindObject3D(const std::string& objectName) const;
    /// Every 3D object of that exact name, in list order.
    std::vector<sptr<Object3D*>> FindObjects3D(const std::string& objectName) const;
    /// Whether 3D transforms keep their entries in the Spatial Transform Map.
    bool IsSpatialTransformMapEnabled() const { return spatialTransformMapEnabled; }
    /// Whether positional lights keep their entries in the light index.
    bool IsLightIndexEnabled() const { return lightIndexEnabled; }

    /// Appends `member` to `list` and stores its index, unless list[index] already holds it
    /// (compared by shared record).
    template <class T>
    static void AddTracked(std::vector<sptr<T>>& list, sptr<T> member, int32_t& index) {
        if (index >= 0 && static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)] == member) return;
        index = static_cast<int32_t>(list.size());
        list.push_back(std::move(member));
    }

    /// Erases `member` from `list` at its stored index (the int32 field `indexField` of each
    /// member) and rewrites the stored index of every later member. Nothing while the scene is
    /// being destroyed, or when the list does not hold the member at its index (one that was
    /// never listed must not erase another).
    template <class T>
    void RemoveTracked(std::vector<sptr<T*>>& list, T* member, int32_t T::*indexField) {
        const int32_t index = member->*indexField;
        if (destroyed || index < 0 || static_cast<size_t>(index) >= list.size()) return;
        if (list[static_cast<size_t>(index)].Get() != member) return;
        list.erase(list.begin() + index);
        for (size_t i = static_cast<size_t>(index); i < list.size(); ++i)
            if (T* later = list[i].Get()) later->*indexField = static_cast<int32_t>(i);
    }

    /// Appends `renderable` to the renderable list; `index` receives its position.
    void AddRenderable(IRenderable* renderable, int32_t& index);
    /// Erases the entry at `index` and renumbers the later entries' `sceneIndex`. Nothing while
    /// the scene is being destroyed or when the list does not hold `renderable` there.
    void RemoveRenderable(IRenderable* renderable, int32_t index);

    float largestLightRange = 0.0f;  ///< see Light::UpdateSceneMaxRange
    std::string name;                ///< given at construction
    bool destroyed = false;          ///< set first thing in the destructor
    std::vector<sptr<Camera*>> cameras;              ///< cameras made while this scene was active
    std::vector<sptr<Canvas*>> canvases;             ///< every canvas of the scene
    std::vector<sptr<Light*>> lights;                ///< every light of the scene
    std::vector<sptr<Object3D*>> objects3D;          ///< every pooled 3D object
    std::vector<sptr<InstanceRenderer*>> instanceRenderers;  ///< instance renderers
    std::vector<sptr<BatchRenderer*>> batchRenderers;        ///< batch renderers
    std::vector<IRenderable*> renderables;           ///< not owned; the draw lists come from it
    std::vector<Canvas*> canvasDrawOrder;            ///< not owned; refilled by the renderer
    octree<Light*, 8> lightIndex;                    ///< positional lights (never type 2)
    octree<Transform3D*, 8> spatialTransformMap;     ///< 3D transforms by world position
    bool lightIndexEnabled = true;                   ///< lights keep their index entries
    bool spatialTransformMapEnabled = true;          ///< transforms keep their map entries

private:
    template <class T>
    static void DestroyAll(std::vector<sptr<T>>& list);
};

}  // namespace orv

namespace Orv {

/// Every live scene, in creation order; scenes add and remove themselves.
extern std::vector<orv::Scene*>& scenes;
/// The scene that new objects, cameras, canvases, lights and renderers join.
extern orv::Scene* activeScene;
/// The canvas new 2D objects are created on (bound by the canvas module).
extern orv::sptr<orv::Canvas*> boundCanvas;

/// The active scene (the "default scene" from program load on; may be null).
orv::Scene* GetActiveScene();
/// Makes `scene` active; not checked, null is stored as given. Returns `scene`.
orv::Scene* SetActiveScene(orv::Scene* scene);

}  // namespace Orv
