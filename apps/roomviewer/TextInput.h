#pragma once
// A one-line text box on the bound UI canvas: it takes the main window's typed text while it has
// focus and can hold its text to whole or decimal numbers within a range. A left press inside
// the box focuses it, a press elsewhere, Enter or Escape unfocuses it.
//
//     auto* box = new rain::TextInput(0.15f, 0.07f, 1, rain::TextInput::WholeNumber);
//     box->SetRange(0, 21);
//     box->SetText("7");
//     ...every frame: box->Update();
//     int value = rain::ParseInt(box->text);
//
// The widget holds no viewer state: the room viewer's number boxes and the tile game's text box
// are this one class. Main thread only.
#include <cstdint>
#include <string>

#include "core/Sptr.h"

namespace orv {
class FontRenderer;
class Object2D;
}  // namespace orv

namespace rain {

class TextInput {
public:
    /// What the box accepts; any value but WholeNumber and DecimalNumber is free text.
    enum boxTypes : uint8_t {
        FreeText = 0,       ///< any characters
        WholeNumber = 1,    ///< digits and "-", clamped as int32
        DecimalNumber = 2,  ///< digits, "-", "." and ",", clamped as float
    };

    /// One limit slot, read as int32 by whole-number boxes and as float by decimal boxes.
    union Limit {
        int32_t i;
        float f;
    };

    /// Builds the box (UI scale width x height on the bound canvas, colour (0, 0, 0, 0.8), a
    /// stencil writer of `stencilBits`) and its text (clipped to the box by the stencil), showing
    /// "UwU" until the first SetText or Update. Needs a bound canvas and the default font.
    TextInput(float width, float height, unsigned char stencilBits, boxTypes type);
    /// Destroys the box (its text object with it).
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    /// Replaces the text by `s` through the filter ("-" accepted anywhere) and the number rule,
    /// and shows at most `maxLength` characters of it (the stored text keeps its length).
    void SetText(const std::string& s);
    /// Once per frame. Unfocused: shows `text` when the renderer shows something else. Focused:
    /// applies window 0's typed text (a "-" only as the first character), the number rule and
    /// the length cut, shows the text with a caret "|" blinking by half seconds of application
    /// time, and drops focus when Enter or Escape is down.
    void Update();
    /// Sets `focused`, nothing else.
    void SetFocused(bool on);
    /// Limits: stored as floats in a decimal box, else as int32.
    void SetRange(int min, int max);

    /// `t` read as int32 and clamped to the limits, in decimal; `t` unchanged when it does not
    /// read as an int32 (nothing numeric first, or out of range).
    std::string ClampInt(std::string t) const;
    /// `t` read as float and clamped to the limits, written with six decimals ("%f"); `t`
    /// unchanged when it does not read as a float.
    std::string ClampFloat(std::string t) const;

    std::string text;                     ///< the current text, never with the caret
    boxTypes boxType = FreeText;          ///< see boxTypes
    orv::sptr<orv::Object2D*> box;        ///< background and click area; owned
    orv::sptr<orv::Object2D*> textObject;  ///< child of `box`, carries the text
    orv::sptr<orv::FontRenderer*> textRenderer;  ///< on `textObject`
    int32_t maxLength = 256;              ///< longest text kept, characters
    Limit maxValue{};                     ///< INT_MAX or FLT_MAX at construction
    Limit minValue{};                     ///< INT_MIN or -FLT_MAX at construction
    bool focused = false;                 ///< takes keyboard input

private:
    /// `source` through the box type's character filter; `minusAnywhere` false keeps a "-" only
    /// as the source's first character.
    std::string Filter(const std::string& source, bool minusAnywhere) const;
    /// The number rule of the box type applied to `text`.
    void ClampText();
    /// Gives the renderer `shown` and rebuilds it when it shows something else.
    void Show(const std::string& shown);
};

/// An int32 read from the start of `t` by formatted stream extraction (leading blanks skipped);
/// INT_MIN when none reads. `ok`, when given, says whether one did.
int32_t ParseInt(const std::string& t, bool* ok = nullptr);
/// The same for a float; -FLT_MAX when none reads.
float ParseFloat(const std::string& t, bool* ok = nullptr);

}  // namespace rain
