#pragma once
// A horizontal slider on the bound UI canvas: a bar, a knob dragged along it with the left
// mouse button, and an optional number label. At most one slider drags at a time: the one the
// shared active slot names (the viewer's `Rain::activeSlider`).
//
//     auto* fade = new rain::Slider({0.6f, -0.4f, 0.0f}, 0.3f, 0.0f, 1.0f, 0.5f, true);
//     fade->SetLabelMode(rain::Slider::kLabelPercent);
//     ...every frame: fade->Update();   float amount = fade->GetValue();
//
// Main thread only.
#include <cstdint>
#include <string>

#include "core/Sptr.h"
#include "core/Vector3.h"

namespace orv {
class FontRenderer;
class Object2D;
}  // namespace orv

namespace rain {

class Slider {
public:
    /// Label formats (`labelMode`); values above 3 show as kLabelValue.
    static constexpr uint8_t kLabelValue = 0;     ///< value, two decimals
    static constexpr uint8_t kLabelFloor = 1;     ///< floor(value), two decimals
    static constexpr uint8_t kLabelFraction = 2;  ///< position in the range 0..1, two decimals
    static constexpr uint8_t kLabelPercent = 3;   ///< whole percent of the range, then "%"

    /// A track of UI scale (width, 0.02) at UI position `position`, white, on the "unlit color
    /// transparent" pipeline; a knob (0.03 x 0.08) on it; a label right of it when `withLabel`.
    /// The knob is placed for `value`. `maxValue` must differ from `minValue`.
    Slider(const orv::Vector3& position, float width, float minValue, float maxValue, float value, bool withLabel);
    /// Destroys the track, knob and label objects at once.
    ~Slider();
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    /// Stores `v` (not clamped: outside the range the knob passes the track's end), places the
    /// knob and updates the label.
    void SetValue(float v);
    /// The current value.
    float GetValue() const { return value; }
    /// Stores the label format, then updates the label.
    void SetLabelMode(uint8_t mode);
    /// Writes the label for the value and mode (numbers cut, not rounded); rebuilds it only when
    /// its text changed. Nothing without a label.
    void UpdateLabel();
    /// Once per frame, on the viewer's active slot (`rain::app->activeSlider`; nothing happens to
    /// the slot without a viewer).
    void Update();
    /// Once per frame: a left press on the track's band starts a drag unless `activeSlider`
    /// names another slider; while dragging the knob follows the pointer within the track and
    /// sets the value, and `activeSlider` names this slider; it is cleared when the drag ends.
    /// Nothing while the track's canvas is hidden.
    void Update(Slider*& activeSlider);

    /// The label text for the current value and mode.
    std::string LabelText() const;

    orv::sptr<orv::Object2D*> knob;                ///< child of `track`
    orv::sptr<orv::Object2D*> labelObject;         ///< child of `track`; only with a label
    orv::sptr<orv::FontRenderer*> labelRenderer;   ///< on `labelObject`; only with a label
    float value = 0.0f;                            ///< current value
    float minValue = 0.0f;                         ///< value at the left end
    float maxValue = 1.0f;                         ///< value at the right end
    bool dragging = false;                         ///< the knob follows the pointer
    orv::sptr<orv::Object2D*> track;               ///< the bar
    uint8_t labelMode = kLabelValue;               ///< see kLabel*

private:
    /// Half the range, in the track's local units, over which the knob centre moves while the
    /// knob stays on the track.
    float KnobHalfRange() const;
};

}  // namespace rain
