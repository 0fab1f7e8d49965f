#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace orv {

class BaseObject;
class Transform;

/// Positions in the per-frame component update, in the order `Component::UpdateAll` runs them.
/// Each component type that keeps a registry of enabled instances owns one position.
enum class UpdateStage : uint8_t {
    BehaviorScripts,   ///< orv::BehaviorScript
    Colliders2D,       ///< the 2D collider source's registry
    BoxColliders2D,    ///< 2D box colliders
    FontRenderers,     ///< text components
    Renderers2D,       ///< orv::Renderer2D
    Renderers3D,       ///< orv::Renderer3D
    SplashComponents,  ///< the splash scene's component
    TileRenderers,     ///< tile renderers
    UIEventListeners,  ///< UI event listeners
    UIButtons,         ///< UI buttons
    Count
};

/// Base of every component: something attached to one object that receives the lifecycle
/// calls attach, enable, per-frame update, disable and detach. Components are made, attached and
/// destroyed through their owner's handle operations; `Component` is the first base of every
/// component type so a handle of the concrete type and one of `Component` view the same object.
///
/// The virtual operations are declared in their fixed order: Reserved, destructor, OnAttach,
/// OnDetach, Update, OnEnable, OnDisable. None takes an argument.
class Component {
public:
    /// A per-frame callback: walks one type's registry of enabled components.
    using UpdateCallback = void (*)();

    /// enabled 1, transform and owner null until the component is added to an object.
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// Kept first so the lifecycle operations keep their order; null for every component.
    virtual void* Reserved();
    virtual ~Component();
    /// Once, right after the owner's add operation set `transform` and `owner`.
    virtual void OnAttach();
    /// Once, when the component is removed from its object, after `OnDisable`.
    virtual void OnDetach();
    /// Once per frame while the component is in its type's registry of enabled components.
    virtual void Update();
    /// Once, right after `OnAttach`. Registry-keeping types add themselves here.
    virtual void OnEnable();
    /// Once, when the component is removed, before `OnDetach`. Registry-keeping types leave here.
    virtual void OnDisable();

    /// Installs the callback of one stage. Types call it once from a static initialiser in the
    /// source file that defines their constructor, so it is linked whenever the type is used;
    /// the stage, not the order of static initialisation, fixes when the callback runs.
    static bool RegisterUpdateCallback(UpdateStage stage, UpdateCallback callback);
    /// The main loop's per-frame component work: every installed callback in stage order.
    static void UpdateAll();

    /// The per-frame callbacks by stage (null where no type registered). Constant-initialised,
    /// so it is ready before any static initialiser registers into it.
    static inline constinit std::array<UpdateCallback, static_cast<std::size_t>(UpdateStage::Count)> updateCallbacks{};

    uint8_t enabled = 1;             ///< 1 at construction
    Transform* transform = nullptr;  ///< the owner's transform, set when added to an object
    BaseObject* owner = nullptr;     ///< the object it is attached to; null while detached
};

}  // namespace orv
