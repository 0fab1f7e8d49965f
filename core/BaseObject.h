#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Component.h"
#include "core/Sptr.h"

namespace orv {

class Object2D;
class Object3D;
class Scene;
class Transform;
struct Quaternion;
struct Vector3;

/// Base of the scene objects (`Object2D`, `Object3D`): a name, a transform, a layer mask, tags
/// and the ordered list of attached components.
///
/// There is no virtual destructor: objects are destroyed through their handles, which remember
/// the concrete type they were created with. The destructor is protected so nothing deletes an
/// object through this base. The virtual operations are declared in their fixed order: Is3D,
/// OnTransformChanged.
class BaseObject {
public:
    /// Longest name kept, in characters; the name field holds one more for the terminator.
    static constexpr size_t kMaxNameLength = 32;

    /// Seam to the scenes: the active scene that new objects join, or null. The scene module
    /// installs it; until then new objects belong to no scene.
    static inline Scene* (*activeSceneSource)() = nullptr;

    /// scene = the active scene, name "unnamed object", no components or tags, layerMask 1,
    /// transform null.
    BaseObject();
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    /// Whether this is a 3D object (`Object3D`); false in the base and for `Object2D`.
    virtual bool Is3D() const;
    /// Called by the transform after every change of its values; nothing in the base.
    virtual void OnTransformChanged();

    /// This object as an `Object2D` when `Is3D` is false, else null. (A template only so that
    /// `Object2D` may be completed where it is used.)
    template <class O = Object2D>
    O* AsObject2D() {
        return Is3D() ? nullptr : static_cast<O*>(this);
    }
    /// This object as an `Object3D` when `Is3D` is true, else null.
    template <class O = Object3D>
    O* AsObject3D() {
        return Is3D() ? static_cast<O*>(this) : nullptr;
    }

    /// Attaches a new default-constructed T: appends its locked handle, sets its transform and
    /// owner, then runs OnAttach and OnEnable. Returns a handle sharing the component.
    template <class T>
    sptr<T*> AddComponent() {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a component type");
        sptr<T*> component(new T());
        components.push_back(std::make_unique<sptr<Component*>>(component));
        component.Lock();
        // Through Component: renderers are also renderables, which carry a transform of their own.
        static_cast<Component*>(component.Get())->transform = transform;
        component->owner = this;
        component->OnAttach();
        component->OnEnable();
        return component;
    }
    /// The n-th attached component (from 0) whose dynamic type is T, in attach order; an empty
    /// handle when there are fewer.
    template <class T>
    sptr<T*> GetComponent(int32_t n = 0) const {
        for (const auto& entry : components) {
            sptr<T*> typed = DynamicCast<T*>(*entry);
            if (typed && n-- == 0) return typed;
        }
        return {};
    }
    /// Runs OnDisable and OnDetach of component `index`, destroys it and erases it (later
    /// components move down). An index out of range logs a warning and changes nothing.
    void RemoveComponent(int32_t index);
    /// Removes the first attached component that is `component`'s object, as above; the same
    /// warning when none is.
    template <class T>
    void RemoveComponent(sptr<T*> component) {
        RemoveComponentObject(component.Get());
    }

    // Forwarders to the transform (defined with the transforms, in the scene library).
    /// World position.
    void SetPosition(const Vector3& position);
    /// World x and y; z kept.
    void SetPosition(float x, float y);
    void SetPosition(float x, float y, float z);
    /// World z.
    void SetPositionZ(float z);
    /// World position.
    Vector3 GetPosition() const;
    /// World scale (the 2D form keeps z).
    void SetScale(float x, float y);
    void SetScale(float x, float y, float z);
    void SetScale(const Vector3& scale);
    /// World scale.
    Vector3 GetScale() const;
    /// World rotation, replacing the previous one (Euler degrees or quaternion).
    void SetRotation(float x, float y, float z);
    void SetRotation(const Quaternion& rotation);
    /// Parents the transform to the object's transform (a 2D transform adopts its canvas).
    void SetParent(sptr<Object2D*> parent);
    void SetParent(sptr<Object3D*> parent);

    /// A copy of the name up to its terminator.
    std::string GetName() const;
    /// Keeps the first min(length, 32) characters of `newName`.
    void SetName(const std::string& newName);

    Scene* scene = nullptr;  ///< the scene the object belongs to (not owned)
    char name[kMaxNameLength + 1] = {};  ///< zero-terminated, at most 32 characters
    /// One locked handle per attached component, in the order of attachment. Each handle has
    /// its own heap record so references to it stay valid while the list changes.
    std::vector<std::unique_ptr<sptr<Component*>>> components;
    std::vector<int> tags;                ///< tag ids (see core/Tags.h)
    uint64_t layerMask = 1;               ///< layer bits; a camera draws objects sharing a bit
    Transform* transform = nullptr;       ///< owned by the concrete object; null in the base

protected:
    /// Frees the lists; the concrete object has removed every component before.
    ~BaseObject();

private:
    void RemoveComponentObject(const Component* target);
};

}  // namespace orv
