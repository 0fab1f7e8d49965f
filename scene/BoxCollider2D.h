#pragma once
// 2D box colliders: axis-aligned rectangles placed by a transform's local position and scale,
// with a kinematic move-and-slide test against other boxes.
#include <vector>

#include "core/Component.h"
#include "core/ComponentRegistry.h"
#include "core/Vector2.h"

namespace orv {

class Transform;

/// Base of the 2D collider components. Keeps its own (so far empty) registry, walked at the
/// Colliders2D stage of the per-frame component update.
class Collider2D : public Component {
public:
    /// The enabled 2D colliders that are not boxes (nothing fills it yet).
    static ComponentRegistry<Collider2D>& Registry();
};

/// An axis-aligned box: centre = offset * local scale + local position, size = size * local
/// scale (parents and rotation play no part). Enabled boxes are listed in Registry().
class BoxCollider2D : public Collider2D {
public:
    /// The skin a clipped movement keeps between two boxes (units).
    static constexpr float kSkin = 0.00025f;

    BoxCollider2D() = default;
    /// Leaves the registry; when still attached, asks its owner to remove it.
    ~BoxCollider2D() override;

    /// Joins the registry.
    void OnEnable() override;
    /// Leaves the registry.
    void OnDisable() override;

    /// Clips dx (x pass) or dy (y pass) so that this box stops kSkin short of `other`, which it
    /// would otherwise cross into. Returns -1 for a hit on this box's low side (left or bottom),
    /// 1 for its high side, 0 when nothing was clipped. The y pass places this box at its
    /// x-clipped position. Boxes already overlapping on both axes are not pushed out.
    int ResolveAxis(const BoxCollider2D& other, float& dx, float& dy, const bool& xPass) const;
    /// The x pass over every box in `others`, then the y pass, clipping `movement` in place.
    /// Returns the first non-zero side per axis.
    Vector2 ResolveMovement(const std::vector<BoxCollider2D*>& others, Vector2& movement) const;

    /// The enabled box colliders, in the order they were enabled.
    static ComponentRegistry<BoxCollider2D>& Registry();

    Vector2 offset{0, 0};            ///< box centre from the local position, unscaled units
    Vector2 size{1, 1};              ///< full width and height, unscaled units
    Transform* boxTransform = nullptr;  ///< places the box; the owner's transform when null
};

}  // namespace orv
