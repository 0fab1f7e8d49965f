#pragma once
// Seam to the engine's immediate-mode debug drawer, which lives in the developer tools above the
// physics. The tools install these; until then contacts and colliders are simply not drawn.
#include "core/Color.h"
#include "core/Vector3.h"

namespace talPhys {

/// Debug-drawing entry points; each may be null.
struct DebugDraw {
    /// The colour of the following lines and cubes.
    void (*setColor)(const orv::Color& color) = nullptr;
    /// The current colour.
    orv::Color (*getColor)() = nullptr;
    /// A wire cube centred at `position` with full side lengths `scale` (world units), unrotated.
    void (*drawCube)(const orv::Vector3& position, const orv::Vector3& scale) = nullptr;
    /// A line between two world points.
    void (*drawLine)(const orv::Vector3& from, const orv::Vector3& to) = nullptr;

    /// The calls below do nothing while their entry point is missing.
    void SetColor(const orv::Color& color) const { if (setColor) setColor(color); }
    orv::Color GetColor() const { return getColor ? getColor() : orv::Color(1, 1, 1, 1); }
    void DrawCube(const orv::Vector3& position, const orv::Vector3& scale) const {
        if (drawCube) drawCube(position, scale);
    }
    void DrawLine(const orv::Vector3& from, const orv::Vector3& to) const {
        if (drawLine) drawLine(from, to);
    }
};

/// The process-wide drawer used by contact resolution and by the engine facade.
inline DebugDraw debugDraw{};

}  // namespace talPhys
