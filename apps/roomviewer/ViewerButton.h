#pragma once
// The clickable elements of the viewer's panel: eight step buttons that walk the palette, the
// fade palette and the two effect colours back and forth (repeating while held), the "Open
// Room" button and the two view toggles, each with a highlight object (its aura) that shows
// the toggle's state.
//
//     orv::sptr<orv::Object2D*> element = ui->GetElement("panel2");
//     element->AddComponent<orv::UIEventListener>();       // first: the button drives it
//     orv::sptr<rain::Button*> button = element->AddComponent<rain::Button>();
//     button->id = rain::Button::PaletteNext;
//     button->InitButton();
//
// The actions work on the viewer in `rain::app`; without one they do nothing. Main thread only.
#include <array>
#include <cstdint>

#include "apps/shared/HoldRepeater.h"
#include "core/BehaviorScript.h"
#include "core/Sptr.h"

namespace orv {
class Object2D;
class UI;
}  // namespace orv

namespace rain {

class Button : public orv::BehaviorScript {
public:
    /// The panel's buttons by number: 0-7 step on a held press, 8-10 act once per press.
    enum Id : uint8_t {
        PalettePrevious = 0,
        PaletteNext = 1,
        FadePalettePrevious = 2,
        FadePaletteNext = 3,
        EffectAPrevious = 4,
        EffectANext = 5,
        EffectBPrevious = 6,
        EffectBNext = 7,
        OpenFile = 8,
        ToggleFilter = 9,
        ToggleNeuron = 10,
    };

    /// Releases the aura, then the script part.
    ~Button() override;

    /// Installs this button's callbacks on the owner's first UIEventListener: held inside
    /// steps (0-7; released inside or the pointer leaving resets the repeater), pressed inside
    /// acts (8-10); any other id installs nothing. Replaces what those listener slots held. Call
    /// once, after `id` (and `aura` for 9 and 10) is set; fatal without a listener on the owner.
    void InitButton();

    /// The press-and-hold repeater on this frame's delta time: whether a held step fires now.
    /// While a fade slider is dragged it answers false and counts nothing; `held` false resets.
    bool RepeatTimer(bool held);

    /// Every frame: the aura's first 2D renderer is shown exactly while `toggleState` is set.
    void OnUpdate() override;

    uint8_t id = 0xFF;                ///< which button (Id); set by the creator before InitButton
    bool initialised = false;         ///< InitButton ran
    bool toggleState = false;         ///< what the aura shows (buttons 9 and 10)
    orv::sptr<orv::Object2D*> aura;   ///< highlight object of buttons 9 and 10; owned
    appui::HoldRepeater repeater;     ///< timing of the held step buttons

private:
    /// Held inside: one step of the value, when the repeater fires and a room is open.
    void Step();
    /// Pressed inside: open a room, or flip a view mode.
    void Press();
};

/// One button of the panel: the markup element that carries it and its number.
struct ButtonElement {
    const char* element;  ///< element name in "ui.txt"; the aura is this name + "_aura"
    uint8_t id;           ///< Button::Id
    bool hasAura;         ///< buttons 9 and 10
};

/// The panel's buttons in the order start-up makes them.
inline constexpr std::array<ButtonElement, 11> buttonElements = {{
    {"panel1", Button::PalettePrevious, false},
    {"panel2", Button::PaletteNext, false},
    {"fadePalette_left", Button::FadePalettePrevious, false},
    {"fadePalette_right", Button::FadePaletteNext, false},
    {"effectA_left", Button::EffectAPrevious, false},
    {"effectA_right", Button::EffectANext, false},
    {"effectB_left", Button::EffectBPrevious, false},
    {"effectB_right", Button::EffectBNext, false},
    {"openFile", Button::OpenFile, false},
    {"toggleFilter", Button::ToggleFilter, true},
    {"toggleNeuron", Button::ToggleNeuron, true},
}};

/// Makes the button `b` on its element of `ui`: a UIEventListener first, then the Button with
/// its id and aura, then InitButton. A missing element (or aura) is logged and left out.
void MakeButton(orv::UI& ui, const ButtonElement& b);

/// Effect colour `value` moved by `step` (+1 or -1) through the table's rows 0..21, wrapping at
/// both ends; a value outside the rows starts from the nearest row.
int32_t StepEffectColor(int32_t value, int32_t step);

}  // namespace rain
