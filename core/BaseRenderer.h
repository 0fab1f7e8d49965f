#pragma once
#include "core/Component.h"
#include "core/IRenderable.h"

namespace orv {

/// Base of the 2D and 3D renderers: a component (first base, at the start of the object, so
/// component handles and renderer handles view the same address) that is also a renderable.
/// Destruction runs the renderable part first, then the component part.
class BaseRenderer : public Component, public IRenderable {
public:
    BaseRenderer() = default;
    ~BaseRenderer() override;
};

}  // namespace orv
