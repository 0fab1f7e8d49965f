#pragma once
#include "core/Component.h"
#include "core/ComponentRegistry.h"

namespace orv {

class BaseObject;
class Renderer2D;
class Renderer3D;
class Transform;

/// Base of the applications' script components. On attach it caches its owner, the owner's
/// first renderer and transform; it turns the component lifecycle into three hooks that scripts
/// override: `OnStart` at attach, `OnUpdate` once per frame while enabled, `OnStop` at removal.
///
/// Virtual operations after the component's seven, in order: OnStart, OnStop, OnUpdate. Derived
/// scripts override those three (and the destructor) and leave the lifecycle operations alone.
class BehaviorScript : public Component {
public:
    /// Seams to the renderers: the owner's first `Renderer3D` / `Renderer2D` component, or
    /// null. The renderer module installs them; until then scripts cache null.
    static inline Renderer3D* (*firstRenderer3D)(BaseObject& object) = nullptr;
    static inline Renderer2D* (*firstRenderer2D)(BaseObject& object) = nullptr;

    /// The enabled scripts, in the order they were enabled.
    static inline constinit ComponentRegistry<BehaviorScript> scripts{};

    /// The component part (enabled, detached), then the four cached pointers null.
    BehaviorScript() = default;
    /// Leaves the registry if still there, so a script destroyed without being removed from its
    /// object is never updated again.
    ~BehaviorScript() override;

    /// Caches the owner, its first renderer of its kind and its transform, then `OnStart`.
    void OnAttach() override;
    /// `OnStop`.
    void OnDetach() override;
    /// `OnUpdate`.
    void Update() override;
    /// Joins `scripts`.
    void OnEnable() override;
    /// Leaves `scripts`.
    void OnDisable() override;

    /// Hook: the script was attached to its object. Nothing in the base.
    virtual void OnStart();
    /// Hook: the script was removed from its object (it has left the registry). Nothing in the base.
    virtual void OnStop();
    /// Hook: once per frame while enabled. Nothing in the base.
    virtual void OnUpdate();

    /// The scripts' per-frame callback: `Update` of every enabled script (stage BehaviorScripts).
    static void UpdateScripts();

    Renderer3D* renderer3D = nullptr;  ///< a 3D owner's first Renderer3D at attach; not owned
    Renderer2D* renderer2D = nullptr;  ///< a 2D owner's first Renderer2D at attach; not owned
    BaseObject* object = nullptr;      ///< the owner
    Transform* transform = nullptr;    ///< the owner's transform
};

}  // namespace orv
