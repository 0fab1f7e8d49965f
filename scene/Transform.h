#pragma once
#include <cstdint>
#include <vector>

#include "core/Matrix3x4.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv {

class BaseObject;
class Camera;
class Object2D;
class Object3D;
class Pipeline;

/// Position, rotation and scale of one thing in a scene, kept in world space and relative to a
/// parent at once, with their affine matrices. Every write derives the other space immediately
/// and pushes the change down the tree, so reads are plain field accesses and never lazy.
///
/// Invariant after every setter: world values, local values and matrices describe one placement
/// (up to rounding); with a parent, worldMatrix = parent.worldMatrix * localMatrix. A transform
/// just detached from its parent keeps its old local values until its next change.
///
/// Setters that receive the stored value exactly (NaN counts as different) return before any
/// matrix work, propagation or notification. Main thread only.
///
/// The virtual operations are declared in their fixed slot order (UpdateChild, destructor, the
/// SetParent forms, the origin, position, scale, rotation and local setters, GetLocalScale,
/// GetLocalPosition, OnMoved, BindTransformBuffer); derived transforms override by slot.
class Transform {
public:
    /// Bits of `flags`.
    static constexpr uint8_t kDirty = 1;     ///< the GPU copy is out of date
    static constexpr uint8_t kMirrored = 2;  ///< world scale has an odd number of negative axes
    /// Propagation stops above this depth; depth grows by two per generation, so 65
    /// generations below the changed transform are reached.
    static constexpr int kMaxPropagationDepth = 128;

    /// Seam to the cameras: the transform a camera embeds. The camera module installs it;
    /// without it parenting to a camera logs an error and changes nothing.
    static inline Transform* (*cameraTransformOf)(Camera* camera) = nullptr;

    /// What Recompute derives after a setter stored a new value.
    enum RecomputeKind : uint8_t {
        kLocalPosition = 0,
        kLocalScale = 1,
        kLocalRotation = 2,
        kWorldPosition = 3,
        kWorldScale = 4,
        kWorldRotation = 5,
        kNotifyOnly = 6,  ///< only propagate, mark dirty and tell the owner
    };

    /// Identity placement, no parent, no GPU slot, dirty.
    Transform();
    /// The same; with `takeBufferSlot` a slot of the transform buffer pool is taken first.
    explicit Transform(bool takeBufferSlot);
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // --- virtual slots 0..50 ---

    /// Derives `child`'s world values from this transform (its parent) and propagates further.
    virtual void UpdateChild(Transform* child, const int& depth);
    /// Detaches from the parent, turns the children into roots at their world values, gives
    /// back the GPU slot and descriptor set.
    virtual ~Transform();
    /// Parents to the object's transform; an empty handle is fatal ("Value was nullptr").
    virtual void SetParent(sptr<Object2D*> object);
    /// Parents to the camera's transform; an empty handle is fatal.
    virtual void SetParent(sptr<Camera*> camera);
    /// Parents to the object's transform; an empty handle is fatal.
    virtual void SetParent(sptr<Object3D*> object);
    /// Parents to the object's transform; an empty handle is fatal.
    virtual void SetParent(sptr<BaseObject*> object);
    /// Parents to `parent` keeping the world placement; null detaches. Parenting to itself or to
    /// one of its own descendants is refused with a logged error.
    virtual void SetParent(Transform* parent);
    /// Pivot offset in local units (x, y; z kept). Not part of the matrices; the GPU model matrix
    /// moves its translation by it, so a change marks the transform dirty.
    virtual void SetOrigin(float x, float y);
    virtual void SetOrigin(const Vector2& xy);
    virtual void SetOrigin(const Vector3& origin);
    virtual void SetOrigin(float x, float y, float z);
    virtual void SetOriginX(float x);
    virtual void SetOriginY(float y);
    virtual void SetOriginZ(float z);
    /// World position (the 2D forms keep z).
    virtual void SetPosition(const Vector2& xy);
    virtual void SetPosition(float x, float y);
    virtual void SetPosition(const Vector3& position);
    virtual void SetPosition(float x, float y, float z);
    virtual void SetPositionX(float x);
    virtual void SetPositionY(float y);
    virtual void SetPositionZ(float z);
    /// World scale (the 2D forms keep z). Keeps its sign; an odd number of negative axes sets
    /// the mirrored bit.
    virtual void SetScale(const Vector2& xy);
    virtual void SetScale(float x, float y);
    virtual void SetScale(const Vector3& scale);
    virtual void SetScale(float x, float y, float z);
    virtual void SetScaleX(float x);
    virtual void SetScaleY(float y);
    virtual void SetScaleZ(float z);
    /// World rotation from Euler degrees (x, y, the current z).
    virtual void SetRotation(float x, float y);
    /// World rotation from Euler degrees.
    virtual void SetRotation(float x, float y, float z);
    /// World rotation.
    virtual void SetRotation(const Quaternion& rotation);
    /// Position relative to the parent (the 2D forms keep z).
    virtual void SetLocalPosition(const Vector2& xy);
    virtual void SetLocalPosition(const Vector3& position);
    virtual void SetLocalPosition(float x, float y);
    virtual void SetLocalPosition(float x, float y, float z);
    virtual void SetLocalPositionX(float x);
    virtual void SetLocalPositionY(float y);
    virtual void SetLocalPositionZ(float z);
    /// Rotation relative to the parent from Euler degrees (x, y, the current local z).
    virtual void SetLocalRotation(float x, float y);
    virtual void SetLocalRotation(float x, float y, float z);
    virtual void SetLocalRotation(const Quaternion& rotation);
    /// Scale relative to the parent (the 2D form keeps z).
    virtual void SetLocalScale(float x, float y);
    virtual void SetLocalScale(float x, float y, float z);
    virtual void SetLocalScale(const Vector3& scale);
    virtual void SetLocalScaleX(float x);
    virtual void SetLocalScaleY(float y);
    virtual void SetLocalScaleZ(float z);
    /// The scale relative to the parent.
    virtual const Vector3& GetLocalScale();
    /// The position relative to the parent.
    virtual Vector3 GetLocalPosition();
    /// Told the previous world position after every world move. Nothing in the base.
    virtual void OnMoved(const Vector3& oldPosition);
    /// Exposes the GPU slot to the pipeline's ORV_TRANSFORM block and marks the transform dirty.
    /// A pipeline without the block logs an error and keeps the old set.
    virtual void BindTransformBuffer(Pipeline* pipeline);

    // --- plain operations ---

    Vector3 GetPosition() const { return position; }           ///< world position
    float GetPositionX() const { return position.x; }          ///< world x
    float GetPositionY() const { return position.y; }          ///< world y
    float GetPositionZ() const { return position.z; }          ///< world z
    float GetLocalPositionZ() const { return localPosition.z; }  ///< local z
    Quaternion GetRotation() const { return rotation; }        ///< world rotation
    const Quaternion& GetLocalRotation() const { return localRotation; }  ///< local rotation
    const Vector3& GetScale() const { return scale; }          ///< world scale
    const Vector3& GetOrigin() const { return origin; }        ///< pivot offset, local units
    Vector3 GetForward() const { return rotation.GetForward(); }  ///< (0, 0, -1) rotated
    Vector3 GetUp() const { return rotation.GetUp(); }            ///< (0, 1, 0) rotated
    Vector3 GetRight() const { return rotation.GetRight(); }      ///< (1, 0, 0) rotated
    /// The world matrix widened to 4x4.
    Matrix4x4 GetWorldMatrix() const { return worldMatrix.ToMatrix4x4(); }
    const Matrix3x4& GetWorldMatrix3x4() const { return worldMatrix; }  ///< world matrix
    const Matrix3x4& GetLocalMatrix() const { return localMatrix; }     ///< local matrix
    /// Whether the GPU copy is out of date.
    bool IsDirty() const { return (flags & kDirty) != 0; }
    /// Marks or clears the GPU copy as out of date.
    void SetDirty(bool dirty);
    /// Whether the draw code must flip the front-face winding.
    bool IsMirrored() const { return (flags & kMirrored) != 0; }
    Transform* GetParent() const { return parent; }                       ///< not owned
    const std::vector<Transform*>& GetChildren() const { return children; }  ///< attach order
    /// The child at `index`, or null past the end.
    Transform* GetChild(unsigned index) const { return index < children.size() ? children[index] : nullptr; }
    /// `child->SetParent(this)` through the child's own parenting slot.
    void AddChild(Transform* child);
    /// A 3D object is parented with the base parenting; a 2D object through its own slot, which
    /// refuses (2D transforms only take 2D parents). Empty handles are fatal.
    void AddChild(sptr<BaseObject*> object);
    void AddChild(sptr<Object3D*> object);
    void AddChild(sptr<Object2D*> object);
    /// Derives what a write of the given kind changed, then propagates, marks dirty and tells
    /// the owner.
    void Recompute(uint8_t kind);
    /// Updates every child from this transform; above the depth limit logs and stops.
    void PropagateToChildren(int depth);

    // --- fields ---

    Vector3 origin{0, 0, 0};             ///< pivot offset, local units; only the GPU matrix uses it
    Vector3 position{0, 0, 0};           ///< world position
    Vector3 scale{1, 1, 1};              ///< world scale
    Quaternion rotation;                 ///< world rotation
    Matrix3x4 rotationMatrix = Matrix3x4::identity;  ///< world rotation, translation 0
    Vector3 localPosition{0, 0, 0};      ///< relative to the parent
    Vector3 localScale{1, 1, 1};         ///< relative to the parent
    Quaternion localRotation;            ///< relative to the parent
    Matrix3x4 worldMatrix = Matrix3x4::identity;          ///< T * R * S in world space
    Matrix3x4 localMatrix = Matrix3x4::identity;          ///< T * R * S relative to the parent
    Matrix3x4 localRotationMatrix = Matrix3x4::identity;  ///< local rotation, translation 0
    Transform* parent = nullptr;         ///< not owned
    std::vector<Transform*> children;    ///< not owned, attach order
    uint8_t flags = kDirty;              ///< kDirty | kMirrored
    int32_t bufferSlot = -1;             ///< transform pool slot, -1 for none
    void* descriptorSet = nullptr;       ///< set exposing the slot (opaque, see TransformGpu); null for none
    uint64_t reserved = 0;               ///< unused by the transform family
    BaseObject* owner = nullptr;         ///< told after every recomputation; not owned

protected:
    /// Runs after every public setter of slots 14..46, changed value or not. Canvas root
    /// transforms refresh their canvas here; nothing in the base.
    virtual void AfterSetter() {}
    /// The parenting algorithm without any override: detach, attach, re-derive local values.
    /// Refuses parents that would close a cycle.
    void Reparent(Transform* newParent);
    /// Stores the masked components of `value` into `target`; false when all were equal.
    static bool StoreChanged(Vector3& target, const Vector3& value, uint8_t mask);
    /// Component masks for StoreChanged.
    static constexpr uint8_t kX = 1, kY = 2, kZ = 4, kXY = 3, kXYZ = 7;

private:
    void WriteOrigin(const Vector3& value, uint8_t mask);
    void WritePosition(const Vector3& value, uint8_t mask);
    void WriteScale(const Vector3& value, uint8_t mask);
    void WriteRotation(const Quaternion& value);
    void WriteLocalPosition(const Vector3& value, uint8_t mask);
    void WriteLocalScale(const Vector3& value, uint8_t mask);
    void WriteLocalRotation(const Quaternion& value);
    void RebuildWorld();
    void RebuildLocal();
    void WorldFromLocal();
    void LocalFromWorld();
    void WorldRotationFromParent();
    void UpdateMirrored();
};

/// The rotation of a quaternion as an affine matrix with zero translation.
Matrix3x4 RotationMatrixOf(const Quaternion& rotation);
/// The rotation held by an affine rotation matrix.
Quaternion QuaternionOf(const Matrix3x4& rotationMatrix);

}  // namespace orv
