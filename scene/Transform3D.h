#pragma once
#include "core/Vector3.h"
#include "scene/OctreeEntry.h"
#include "scene/Transform.h"

namespace orv {

class Object3D;
class Scene;

/// The transform of every 3D thing (objects, cameras, lights, instance and batch renderers).
/// Keeps its entry in its scene's Spatial Transform Map at its world position and uploads its
/// model matrix, with the pivot moved to `origin`, to its GPU slot once per frame when dirty.
class Transform3D : public Transform {
public:
    /// No GPU slot (cameras, lights, instances); joins the active scene's map at the origin.
    Transform3D();
    /// With `takeBufferSlot` a transform pool slot is taken first (objects, batch renderers).
    explicit Transform3D(bool takeBufferSlot);
    /// Leaves the map at the position where its entry is stored, then the base destruction.
    ~Transform3D() override;

    /// Moves this transform's map entry to its current world position.
    void OnMoved(const Vector3& oldPosition) override;
    /// The base binding, only for transforms that have a GPU slot; otherwise nothing.
    void BindTransformBuffer(Pipeline* pipeline) override;

    /// Makes `object` the owner and its scene this transform's scene; the map entry follows
    /// (leaving the previous scene's map when the scenes differ).
    void SetOwner(Object3D* object);
    /// The matrix the shaders receive: the world matrix with its translation moved by the
    /// origin (t - L * origin), column-major.
    Matrix4x4 GetModelMatrix() const { return worldMatrix.ToMatrix4x4WithOrigin(origin); }
    /// When dirty: clears the bit and, with a GPU slot, writes the model matrix into it.
    void UpdateGpuBuffer();
    /// Whether the map holds an entry of this transform, and where.
    bool IsInSpatialMap() const { return mapEntry.IsPlaced(); }
    const Vector3& GetSpatialMapPosition() const { return mapEntry.Position(); }

    Scene* scene = nullptr;  ///< whose Spatial Transform Map holds this transform; not owned

private:
    /// Puts (or moves) the map entry at the current position when the scene's map is in use.
    void SyncMapEntry();
    /// Removes the map entry from where it was stored.
    void LeaveMap();

    Scene* mapScene = nullptr;             // the scene whose map holds the entry
    OctreeEntry<Transform3D*> mapEntry;    // where in that map
};

}  // namespace orv
