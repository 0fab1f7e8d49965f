/*
 * Keeps one placement in world form and parent-relative form at once. Each setter stores only the
 * masked components and returns early when nothing changed; otherwise it calls Recompute, which
 * rebuilds the matrix of the written space, derives the other space through the parent's matrices,
 * pushes the result down the tree with PropagateToChildren and UpdateChild, marks the GPU copy
 * dirty and tells the owner. Parenting goes through Reparent, which refuses cycles and derives
 * local values from the unchanged world placement. A transform may take a GPU pool slot at
 * construction; BindTransformBuffer exposes it, and the destructor detaches and returns both slot
 * and set to TransformGpu.
 */
#include "scene/Transform.h"

#include <algorithm>
#include <string>

#include "core/BaseObject.h"
#include "core/Log.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/TransformGpu.h"

namespace orv {

namespace {

Matrix3x4 TranslationMatrix(const Vector3& p) {
    Matrix3x4 m = Matrix3x4::identity;
    m[9] = p.x;
    m[10] = p.y;
    m[11] = p.z;
    return m;
}

Matrix3x4 ScaleMatrix(const Vector3& s) {
    Matrix3x4 m = Matrix3x4::identity;
    m[0] = s.x;
    m[4] = s.y;
    m[8] = s.z;
    return m;
}

// Composes T * R * S, so a point is scaled first, then rotated, then moved; worldMatrix and
// localMatrix are both built this way.
Matrix3x4 ComposeTRS(const Vector3& p, const Matrix3x4& rotationMatrix, const Vector3& s) {
    return Matrix3x4::Compose(TranslationMatrix(p), rotationMatrix, ScaleMatrix(s));
}

}  // namespace

Matrix3x4 RotationMatrixOf(const Quaternion& rotation) { return Matrix3x4(rotation.ToMatrix4x4()); }

Quaternion QuaternionOf(const Matrix3x4& rotationMatrix) {
    return Quaternion::FromMatrix4x4(rotationMatrix.ToMatrix4x4());
}

// --- construction and destruction ---

Transform::Transform() : Transform(false) {}

// The slot is taken before anything else so the matrices built next already belong to a pooled
// transform; with the default fields both matrices come out as identity.
Transform::Transform(bool takeBufferSlot) {
    if (takeBufferSlot) bufferSlot = TransformGpu::TakeSlot();
    RebuildWorld();
    RebuildLocal();
    SetDirty(true);
    // Virtual calls during construction reach this class only; derived transforms register
    // themselves in their own constructors.
    OnMoved(Vector3(0, 0, 0));
}

Transform::~Transform() {
    // Leaving the parent first removes this pointer from the parent's children list, which would
    // otherwise keep a dangling entry.
    if (parent != nullptr) Reparent(nullptr);
    while (!children.empty()) children.front()->SetParent(static_cast<Transform*>(nullptr));
    if (bufferSlot != -1) TransformGpu::FreeSlot(bufferSlot);
    if (descriptorSet != nullptr) TransformGpu::FreeSet(descriptorSet);
}

// --- derivation ---

void Transform::RebuildWorld() { worldMatrix = ComposeTRS(position, rotationMatrix, scale); }

void Transform::RebuildLocal() { localMatrix = ComposeTRS(localPosition, localRotationMatrix, localScale); }

void Transform::WorldFromLocal() {
    // Without a parent the local matrix is the world matrix; with one, the parent's world matrix
    // must already be current.
    worldMatrix = parent != nullptr ? parent->worldMatrix * localMatrix : localMatrix;
}

void Transform::LocalFromWorld() {
    // Example: a parent at (10, 0, 0) with identity rotation and scale and a world position of
    // (12, 0, 0) give a local translation of (2, 0, 0).
    if (parent != nullptr) {
        localRotationMatrix = parent->rotationMatrix.Inverse() * rotationMatrix;
        localMatrix = parent->worldMatrix.Inverse() * worldMatrix;
    } else {
        localRotationMatrix = rotationMatrix;
        localMatrix = worldMatrix;
    }
}

void Transform::WorldRotationFromParent() {
    rotationMatrix = parent != nullptr ? parent->rotationMatrix * localRotationMatrix : localRotationMatrix;
    // The quaternion is re-extracted from the matrix so both world rotation forms agree.
    rotation = QuaternionOf(rotationMatrix);
}

void Transform::UpdateMirrored() {
    // An odd number of negative axes flips winding: (-1, 1, 1) sets the bit, (-1, -1, 1) clears
    // it.
    const bool mirrored = (scale.x < 0) ^ (scale.y < 0) ^ (scale.z < 0);
    flags = static_cast<uint8_t>(mirrored ? flags | kMirrored : flags & ~kMirrored);
}

void Transform::SetDirty(bool dirty) { flags = static_cast<uint8_t>(dirty ? flags | kDirty : flags & ~kDirty); }

// Each case first rebuilds the matrix of the space that was written, then derives the other space
// from it.
void Transform::Recompute(uint8_t kind) {
    switch (kind) {
        case kLocalPosition: {
            // The previous world position is kept because the new one is only known after the
            // world matrix is rebuilt.
            const Vector3 previous = position;
            RebuildLocal();
            WorldFromLocal();
            position = worldMatrix.GetTranslation();
            OnMoved(previous);
            break;
        }
        case kLocalScale:
            RebuildLocal();
            WorldFromLocal();
            scale = worldMatrix.GetScale();
            UpdateMirrored();
            break;
        case kLocalRotation:
            // The rotation matrix must be refreshed before RebuildLocal, which reads it.
            localRotationMatrix = RotationMatrixOf(localRotation);
            RebuildLocal();
            WorldFromLocal();
            WorldRotationFromParent();
            break;
        case kWorldPosition:
            RebuildWorld();
            LocalFromWorld();
            localPosition = localMatrix.GetTranslation();
            break;
        case kWorldScale:
            RebuildWorld();
            LocalFromWorld();
            localScale = localMatrix.GetScale();
            UpdateMirrored();
            break;
        case kWorldRotation:
            // Same ordering as the local case: RebuildWorld reads rotationMatrix, and
            // LocalFromWorld then supplies the local rotation matrix.
            rotationMatrix = RotationMatrixOf(rotation);
            RebuildWorld();
            LocalFromWorld();
            localRotation = QuaternionOf(localRotationMatrix);
            break;
        // kNotifyOnly and any unknown kind derive nothing but still propagate, mark dirty and
        // notify.
        default:
            break;
    }
    // Children are updated before this transform is marked dirty and before the owner hears of the
    // change.
    PropagateToChildren(0);
    SetDirty(true);
    if (owner != nullptr) owner->OnTransformChanged();
}

// The child's local matrix is taken as authoritative; its world values come from this transform's
// world matrix. Every field of the child is refreshed, and the child is marked dirty and told
// OnMoved, but its owner is not notified here.
void Transform::UpdateChild(Transform* child, const int& depth) {
    const Vector3 previous = child->position;
    child->worldMatrix = worldMatrix * child->localMatrix;
    child->position = child->worldMatrix.GetTranslation();
    child->scale = child->worldMatrix.GetScale();
    // This reads child->parent, so the child must already point at this transform (Reparent sets
    // parent before calling).
    child->WorldRotationFromParent();
    child->localPosition = child->localMatrix.GetTranslation();
    child->localRotationMatrix = rotationMatrix.Inverse() * child->rotationMatrix;
    child->localRotation = QuaternionOf(child->localRotationMatrix);
    child->localScale = child->localMatrix.GetScale();
    child->UpdateMirrored();
    child->SetDirty(true);
    child->PropagateToChildren(depth + 1);
    // OnMoved runs only after the child's whole subtree has been updated.
    child->OnMoved(previous);
}

void Transform::PropagateToChildren(int depth) {
    if (depth > kMaxPropagationDepth) {
        LogError("Maximum Transform child recursion exceeded (" + std::to_string(kMaxPropagationDepth) +
                 ").  Some children may not receive Transform updates");
        return;
    }
    const int childDepth = depth + 1;
    // Depth grows by two per generation: PropagateToChildren(0) hands 1 to UpdateChild, which
    // calls PropagateToChildren(2), and so on; generation k is processed by PropagateToChildren(2k
    // - 2), so at the limit of 128 generation 65 is the last one reached.
    for (size_t i = 0; i < children.size(); ++i) UpdateChild(children[i], childDepth);
}

// --- parenting ---

void Transform::Reparent(Transform* newParent) {
    // Walks up from the candidate parent, so both newParent == this and any descendant are caught
    // before anything changes.
    for (const Transform* t = newParent; t != nullptr; t = t->parent) {
        if (t == this) {
            // A cycle would make every later update walk the loop to the depth limit and leave
            // world values derived from themselves.
            LogError("Transform::SetParent(): refused to parent a transform to itself or to one of its descendants.");
            return;
        }
    }
    if (parent != nullptr) {
        auto& siblings = parent->children;
        const auto it = std::find(siblings.begin(), siblings.end(), this);
        // A transform missing from its parent's list is tolerated. Re-parenting to the current
        // parent erases and re-appends the child, moving it to the end of the attach order.
        if (it != siblings.end()) siblings.erase(it);
    }
    parent = newParent;
    // Detaching changes no value: world values stay and local values go stale until the next
    // change.
    if (newParent == nullptr) return;
    // Local matrices are taken from the unchanged world placement, so the object does not move
    // visibly; UpdateChild then fills in the local vectors and updates the subtree.
    localMatrix = newParent->worldMatrix.Inverse() * worldMatrix;
    localRotationMatrix = newParent->rotationMatrix.Inverse() * rotationMatrix;
    newParent->children.push_back(this);
    newParent->UpdateChild(this, 0);
}

void Transform::SetParent(Transform* newParent) { Reparent(newParent); }

// The 2D overload goes straight to the base algorithm, while the Object3D and BaseObject overloads
// go through the virtual SetParent(Transform*).
void Transform::SetParent(sptr<Object2D*> object) { Reparent(object->transform); }

void Transform::SetParent(sptr<Camera*> camera) {
    // The handle is dereferenced before the hook check, so an empty handle fails even when cameras
    // are unavailable.
    Camera* target = camera.operator->();
    if (cameraTransformOf == nullptr) {
        LogError("Transform::SetParent(): cameras are not available.");
        return;
    }
    SetParent(cameraTransformOf(target));
}

void Transform::SetParent(sptr<Object3D*> object) { SetParent(object->transform); }

void Transform::SetParent(sptr<BaseObject*> object) { SetParent(object->transform); }

void Transform::AddChild(Transform* child) { child->SetParent(this); }

void Transform::AddChild(sptr<BaseObject*> object) {
    BaseObject* target = object.operator->();
    // A 3D child is attached through the base Reparent, bypassing any override; other objects go
    // through their own SetParent slot.
    if (target->Is3D()) {
        target->transform->Reparent(this);
    } else {
        target->transform->SetParent(this);
    }
}

void Transform::AddChild(sptr<Object3D*> object) { object->transform->Reparent(this); }

void Transform::AddChild(sptr<Object2D*> object) { object->transform->SetParent(this); }

// --- value setters ---

bool Transform::StoreChanged(Vector3& target, const Vector3& value, uint8_t mask) {
    // `!=` so that a NaN always counts as a change.
    const bool changed = ((mask & kX) && target.x != value.x) || ((mask & kY) && target.y != value.y) ||
                         ((mask & kZ) && target.z != value.z);
    // Only masked components are compared and written, so the zeros the single-axis setters pass
    // for the other axes are never stored. Example: target (1, 2, 3), value (1, 9, 9), mask kX
    // returns false.
    if (!changed) return false;
    if (mask & kX) target.x = value.x;
    if (mask & kY) target.y = value.y;
    if (mask & kZ) target.z = value.z;
    return true;
}

void Transform::WriteOrigin(const Vector3& value, uint8_t mask) {
    // The origin moves the uploaded model matrix, so the GPU copy is stale after a change.
    if (StoreChanged(origin, value, mask)) SetDirty(true);
}

void Transform::WritePosition(const Vector3& value, uint8_t mask) {
    const Vector3 previous = position;
    if (StoreChanged(position, value, mask)) {
        // OnMoved runs before Recompute, so an override sees the new position stored but the
        // matrices not yet rebuilt; the kWorldPosition case does not call OnMoved again.
        OnMoved(previous);
        Recompute(kWorldPosition);
    }
    // AfterSetter runs whether or not the value changed.
    AfterSetter();
}

void Transform::WriteScale(const Vector3& value, uint8_t mask) {
    if (StoreChanged(scale, value, mask)) Recompute(kWorldScale);
    AfterSetter();
}

void Transform::WriteRotation(const Quaternion& value) {
    // Changes are detected with the quaternion's operator== only; an equal value skips all matrix
    // work.
    if (!(rotation == value)) {
        rotation = value;
        Recompute(kWorldRotation);
    }
    AfterSetter();
}

void Transform::WriteLocalPosition(const Vector3& value, uint8_t mask) {
    if (StoreChanged(localPosition, value, mask)) Recompute(kLocalPosition);
    AfterSetter();
}

void Transform::WriteLocalScale(const Vector3& value, uint8_t mask) {
    if (StoreChanged(localScale, value, mask)) Recompute(kLocalScale);
    AfterSetter();
}

void Transform::WriteLocalRotation(const Quaternion& value) {
    if (!(localRotation == value)) {
        localRotation = value;
        Recompute(kLocalRotation);
    }
    AfterSetter();
}

void Transform::SetOrigin(float x, float y) { WriteOrigin({x, y, 0}, kXY); }
void Transform::SetOrigin(const Vector2& xy) { WriteOrigin({xy.x, xy.y, 0}, kXY); }
void Transform::SetOrigin(const Vector3& value) { WriteOrigin(value, kXYZ); }
void Transform::SetOrigin(float x, float y, float z) { WriteOrigin({x, y, z}, kXYZ); }
void Transform::SetOriginX(float x) { WriteOrigin({x, 0, 0}, kX); }
void Transform::SetOriginY(float y) { WriteOrigin({0, y, 0}, kY); }
void Transform::SetOriginZ(float z) { WriteOrigin({0, 0, z}, kZ); }

void Transform::SetPosition(const Vector2& xy) { WritePosition({xy.x, xy.y, 0}, kXY); }
void Transform::SetPosition(float x, float y) { WritePosition({x, y, 0}, kXY); }
void Transform::SetPosition(const Vector3& value) { WritePosition(value, kXYZ); }
void Transform::SetPosition(float x, float y, float z) { WritePosition({x, y, z}, kXYZ); }
void Transform::SetPositionX(float x) { WritePosition({x, 0, 0}, kX); }
void Transform::SetPositionY(float y) { WritePosition({0, y, 0}, kY); }
void Transform::SetPositionZ(float z) { WritePosition({0, 0, z}, kZ); }

void Transform::SetScale(const Vector2& xy) { WriteScale({xy.x, xy.y, 0}, kXY); }
void Transform::SetScale(float x, float y) { WriteScale({x, y, 0}, kXY); }
void Transform::SetScale(const Vector3& value) { WriteScale(value, kXYZ); }
void Transform::SetScale(float x, float y, float z) { WriteScale({x, y, z}, kXYZ); }
void Transform::SetScaleX(float x) { WriteScale({x, 0, 0}, kX); }
void Transform::SetScaleY(float y) { WriteScale({0, y, 0}, kY); }
void Transform::SetScaleZ(float z) { WriteScale({0, 0, z}, kZ); }

// The current world z angle is read back through ToEuler and kept; only x and y are replaced.
void Transform::SetRotation(float x, float y) { WriteRotation(Quaternion::Euler(x, y, rotation.ToEuler().z)); }
void Transform::SetRotation(float x, float y, float z) { WriteRotation(Quaternion::Euler(x, y, z)); }
void Transform::SetRotation(const Quaternion& value) { WriteRotation(value); }

void Transform::SetLocalPosition(const Vector2& xy) { WriteLocalPosition({xy.x, xy.y, 0}, kXY); }
void Transform::SetLocalPosition(const Vector3& value) { WriteLocalPosition(value, kXYZ); }
void Transform::SetLocalPosition(float x, float y) { WriteLocalPosition({x, y, 0}, kXY); }
void Transform::SetLocalPosition(float x, float y, float z) { WriteLocalPosition({x, y, z}, kXYZ); }
void Transform::SetLocalPositionX(float x) { WriteLocalPosition({x, 0, 0}, kX); }
void Transform::SetLocalPositionY(float y) { WriteLocalPosition({0, y, 0}, kY); }
void Transform::SetLocalPositionZ(float z) { WriteLocalPosition({0, 0, z}, kZ); }

void Transform::SetLocalRotation(float x, float y) {
    WriteLocalRotation(Quaternion::Euler(x, y, localRotation.ToEuler().z));
}
void Transform::SetLocalRotation(float x, float y, float z) { WriteLocalRotation(Quaternion::Euler(x, y, z)); }
void Transform::SetLocalRotation(const Quaternion& value) { WriteLocalRotation(value); }

void Transform::SetLocalScale(float x, float y) { WriteLocalScale({x, y, 0}, kXY); }
void Transform::SetLocalScale(float x, float y, float z) { WriteLocalScale({x, y, z}, kXYZ); }
void Transform::SetLocalScale(const Vector3& value) { WriteLocalScale(value, kXYZ); }
void Transform::SetLocalScaleX(float x) { WriteLocalScale({x, 0, 0}, kX); }
void Transform::SetLocalScaleY(float y) { WriteLocalScale({0, y, 0}, kY); }
void Transform::SetLocalScaleZ(float z) { WriteLocalScale({0, 0, z}, kZ); }

const Vector3& Transform::GetLocalScale() { return localScale; }

Vector3 Transform::GetLocalPosition() { return localPosition; }

void Transform::OnMoved(const Vector3&) {}

// --- GPU binding ---

void Transform::BindTransformBuffer(Pipeline* pipeline) {
    // A missing hook is reported with the same message as a pipeline without the block.
    if (TransformGpu::hasTransformBlock == nullptr || !TransformGpu::hasTransformBlock(pipeline)) {
        LogError("There is no ORV_TRANSFORM buffer attached to this material.");
        return;
    }
    // Without a slot or an allocator the call returns silently and keeps the existing set.
    if (bufferSlot == -1 || TransformGpu::allocateSlotSet == nullptr) return;
    // The old set is released before allocating, and whatever allocateSlotSet returns replaces it.
    if (descriptorSet != nullptr) TransformGpu::FreeSet(descriptorSet);
    descriptorSet = TransformGpu::allocateSlotSet(pipeline, bufferSlot);
    SetDirty(true);
}

}  // namespace orv
