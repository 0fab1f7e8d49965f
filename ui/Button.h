#pragma once
// A self-drawing button: a quad on the "Zandrel/UI_Button" pipeline, shaped as a rectangle with
// quarter-circle corners, brightening while hovered and pushed down while held:
//
//     sptr<Object2D*> object = Object2D::Create("ok");
//     object->AddComponent<ui::Button>();
//
// It reports nothing: applications that need clicks add a UIEventListener as well. Updated at
// UpdateStage::UIButtons. Main thread only.
#include "core/Component.h"
#include "core/ComponentRegistry.h"
#include "core/Sptr.h"
#include "core/Vector2.h"
#include "gpu/memory/UniformBuffer.h"

namespace orv {
class Renderer2D;
}

namespace orv::ui {

class Button : public Component {
public:
    /// One float in its own 16-byte slot, as the shader's uniform block lays it out.
    struct alignas(16) PaddedFloat {
        float value = 0.0f;
        float unused[3] = {};
    };
    /// The "ButtonUBO" block: the corner cells' edges as fractions of the button's width
    /// (columns, from the left) and height (rows, from the bottom). Edges [3] are never written.
    struct buttonUBO_s {
        PaddedFloat columnEdges[4];
        PaddedFloat ratio;  ///< the transform's ratio the layout was computed for
        PaddedFloat rowEdges[4];
    };
    static_assert(sizeof(buttonUBO_s) == 144, "ButtonUBO is 144 bytes");

    /// The enabled buttons, in the order they were enabled.
    static inline constinit ComponentRegistry<Button> instances{};
    /// The frame's delta time in seconds; installed by the runtime (null reads as 0).
    static inline double (*deltaTime)() = nullptr;
    /// "hover" moves this much per second towards 1 while hovered and towards 0 otherwise.
    static constexpr double kHoverSpeed = 10.0;

    /// Adds the renderer with its material and quad; on a 3D owner logs and adds nothing.
    void OnAttach() override;
    /// Removes the renderer it added.
    void OnDetach() override;
    /// Hover test and easing, corner layout, press offset. Does nothing without a renderer.
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    static void UpdateAll();

    /// Whether `point` (normalised device coordinates) is inside the owner's rounded rectangle
    /// under the uploaded layout, or inside its plain rectangle with `rectangleOnly`.
    bool HitTest(const Vector2& point, bool rectangleOnly) const;

    /// The layout of `edgeSize` for a transform ratio `ratio`: corners at most half the button.
    static buttonUBO_s Layout(float edgeSize, float ratio);
    /// The rounded-rectangle test of a button centred at `centre` of size `size` (both in
    /// half-canvas units); the border is outside. Zero-size corner cells count as plain cells.
    static bool HitTest(const buttonUBO_s& layout, const Vector2& centre, const Vector2& size, const Vector2& point,
                        bool rectangleOnly);
    /// The "hover" value `dt` seconds on, kept within 0..1.
    static float EaseHover(float hover, bool hovered, double dt);

    sptr<Renderer2D*> renderer;  ///< added on attach; empty on a 3D owner
    bool layoutDirty = false;    ///< the corner layout must be recomputed
    bool hovered = false;        ///< the cursor was over the button in the last update
    float edgeSize = 0.5f;       ///< corner size: the corner rows take edgeSize / 2 of the height
    UniformBuffer<buttonUBO_s> ubo;
};

}  // namespace orv::ui
