#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseObject.h"
#include "core/Sptr.h"
#include "core/Vector3.h"
#include "scene/FactoryPool.h"
#include "scene/Transform3D.h"

namespace orv {

class Renderer3D;

/// A world object. Constructed in place in the object pool (`FactoryHub`), held by a locked
/// handle that destroys it in place, listed in its scene's `objects3D`, and placed by an
/// embedded Transform3D that keeps its entry in the scene's Spatial Transform Map.
class Object3D : public BaseObject, public IFactoryObject {
public:
    /// Named object at the origin; its transform takes a GPU slot and joins the scene's map.
    explicit Object3D(const std::string& objectName);
    /// The same, placed through the transform's position setter.
    Object3D(float x, float y, float z, const std::string& objectName);
    Object3D(const Vector3& position, const std::string& objectName);
    /// Leaves the scene's list, removes every component, returns the slot; the transform then
    /// leaves the map. The storage stays in its pool block.
    ~Object3D();

    /// A pooled object in the active scene, in a locked handle that destroys it in place.
    /// Fatal when the pool does not exist (before `FactoryHub::Init`).
    static sptr<Object3D*> Create(const std::string& objectName);
    static sptr<Object3D*> Create(float x, float y, float z, const std::string& objectName);
    static sptr<Object3D*> Create(const Vector3& position, const std::string& objectName);

    bool Is3D() const override;
    void OnTransformChanged() override;

    /// The embedded transform.
    Transform3D& GetTransform3D() { return transform3D; }
    /// Stores y as the pivot's y (no matrix work; the GPU copy is refreshed).
    void SetOriginY(float y) { transform3D.SetOriginY(y); }
    /// z of the world position.
    float GetPositionZ() const { return transform3D.GetPositionZ(); }

    int32_t sceneIndex = 0;                ///< position in the scene's objects3D list
    std::vector<Renderer3D*> renderers3D;  ///< attached 3D renderers, kept by the renderers
    Transform3D transform3D{true};         ///< owned; `transform` points here

private:
    template <class... Args>
    static sptr<Object3D*> CreatePooled(Args&&... args);
};

}  // namespace orv
