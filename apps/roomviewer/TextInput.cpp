/*
 * Builds a one-line text box from a dark sprite and a child text object. The sprite writes stencil
 * bits, and the text is drawn only where those bits are set. The sprite's UI listener sets and
 * clears focus. Update feeds typed text through Filter and then ClampText, which applies the
 * number rule, and trims the result to maxLength. Show rebuilds the text renderer only on change.
 * ParseInt and ParseFloat read numbers back with the same locale-independent extraction.
 */
#include "apps/roomviewer/TextInput.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "core/FrameClock.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "runtime/Input.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "ui/FontRenderer.h"
#include "ui/UIEventListener.h"

namespace rain {

namespace {

constexpr float kBoxDepth = -10000.0f;  // drawn before its text, which the stencil clips to it

/// Formatted extraction of a T from the start of `t` in the "C" locale: a comma never reads as
/// a digit group. False when nothing reads or the number does not fit T.
template <class T>
bool Extract(const std::string& t, T& value) {
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    in >> value;
    // Only the leading number matters: "12abc" reads as 12, while "abc" or an out-of-range number
    // fails.
    return !in.fail();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ParseInt(const std::string& t, bool* ok) {
    if (ok) *ok = false;
    int32_t value = 0;
    // INT_MIN is also a real reading, so only `ok` tells the two cases apart.
    if (!Extract(t, value)) return INT_MIN;
    if (ok) *ok = true;
    return value;
}

float ParseFloat(const std::string& t, bool* ok) {
    if (ok) *ok = false;
    float value = 0.0f;
    if (!Extract(t, value)) return -FLT_MAX;
    if (ok) *ok = true;
    return value;
}

TextInput::TextInput(float width, float height, unsigned char stencilBits, boxTypes type) : boxType(type) {
    // Full-range limits leave the clamp with no effect until SetRange narrows them.
    if (boxType == WholeNumber) {
        minValue.i = INT_MIN;
        maxValue.i = INT_MAX;
    } else {
        minValue.f = -FLT_MAX;
        maxValue.f = FLT_MAX;
    }

    box = orv::Object2D::CreateSprite({});
    orv::sptr<orv::UIEventListener*> listener = box->AddComponent<orv::UIEventListener>();
    // A left press inside the box gives it focus, and a press outside takes focus away.
    listener->callbacks[size_t(orv::UIEventKind::LeftDownInside)] = [this] { SetFocused(true); };
    listener->callbacks[size_t(orv::UIEventKind::LeftDownOutside)] = [this] { SetFocused(false); };
    box->GetTransform2D().SetUiScale(width, height);
    orv::Renderer2D* boxRenderer = orv::Renderer2D::FirstOf(*box);
    boxRenderer->GetMaterial()->SetPushConstantColor("color", orv::Color(0.0f, 0.0f, 0.0f, 0.8f));
    // Stencil writer: the compare mask 0 makes the test always pass, so the box marks its
    // pixels with `stencilBits` wherever it draws.
    orv::StencilSettings& write = boxRenderer->stencil;
    write.testEnable = 1;
    write.compareMask = 0;
    write.writeMask = stencilBits;
    write.reference = stencilBits;
    write.passOp = 2;  // VK_STENCIL_OP_REPLACE
    boxRenderer->depth = kBoxDepth;

    textObject = orv::Object2D::Create("unnamed object");
    orv::Transform2D& textTransform = textObject->GetTransform2D();
    textTransform.SetParent(&box->GetTransform2D());
    // Local x -0.5 puts the text at the box's left edge.
    textTransform.SetUiLocalPosition(-0.5f, 0.0f, 0.1f);
    textTransform.SetUiScale(0.9f * height, 0.9f * height);
    textTransform.SetUiOrigin(-0.1f, -0.02f);

    textRenderer = textObject->AddComponent<orv::FontRenderer>();
    // Stencil reader: the text shows only where the box wrote `stencilBits`.
    orv::StencilSettings& read = textRenderer->renderer->stencil;
    read.testEnable = 1;
    read.reference = stencilBits;
    read.compareMask = stencilBits;
    read.writeMask = 0;
    textRenderer->SetFont(orv::FontRenderer::GetDefaultFont());
    textRenderer->text = "UwU";
    textRenderer->SetAlignment(0, 2);
    textRenderer->Rebuild();
}

TextInput::~TextInput() {
    textRenderer = nullptr;
    if (textObject) textObject.Destroy();
    if (box) box.Destroy();
}

std::string TextInput::Filter(const std::string& source, bool minusAnywhere) const {
    // A free-text box passes every character through unchanged.
    if (boxType != WholeNumber && boxType != DecimalNumber) return source;
    std::string kept;
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // Example, for a decimal box: "-1-2.a" keeps "-1-2." when minusAnywhere is true, and
        // "-12." when it is false.
        const bool keep = IsDigit(c) || (c == '-' && (minusAnywhere || i == 0)) ||
                          (boxType == DecimalNumber && (c == '.' || c == ','));
        if (keep) kept += c;
    }
    return kept;
}

std::string TextInput::ClampInt(std::string t) const {
    int32_t value = 0;
    // Unreadable text is returned as is, so a lone "-" survives while the user types the digits
    // after it.
    if (!Extract(t, value)) return t;
    if (value < minValue.i) value = minValue.i;
    if (value > maxValue.i) value = maxValue.i;
    // With range 0..21, "35" becomes "21" and "007" becomes "7".
    return std::to_string(value);
}

std::string TextInput::ClampFloat(std::string t) const {
    float value = 0.0f;
    if (!Extract(t, value)) return t;
    if (value < minValue.f) value = minValue.f;
    if (value > maxValue.f) value = maxValue.f;
    char written[64];
    // A comma ends the number in the "C" locale, so "1,5" is written back as "1.000000".
    std::snprintf(written, sizeof written, "%f", double(value));
    return written;
}

void TextInput::ClampText() {
    if (boxType == WholeNumber)
        text = ClampInt(text);
    else if (boxType == DecimalNumber)
        text = ClampFloat(text);
}

void TextInput::Show(const std::string& shown) {
    // A rebuild happens only when the shown string differs.
    if (textRenderer->text == shown) return;
    textRenderer->text = shown;
    textRenderer->Rebuild();
}

void TextInput::SetText(const std::string& s) {
    text = Filter(s, true);
    ClampText();
    // Always rebuilt: the text is set from outside, and the renderer may show the caret.
    textRenderer->text = text.size() > size_t(maxLength) ? text.substr(0, size_t(maxLength)) : text;
    textRenderer->Rebuild();
}

void TextInput::Update() {
    if (!focused) {
        Show(text);
        return;
    }
    std::string typed = text;
    Input::ApplyTypedText(typed, 0);
    // With minusAnywhere false, a "-" typed after other characters is dropped.
    text = Filter(typed, false);
    ClampText();
    if (maxLength >= 0 && text.size() > size_t(maxLength)) text.resize(size_t(maxLength));
    // The caret shows for half a second and hides for half a second.
    const bool caret = std::fmod(std::floor(Orv::GetApplicationTime() * 2.0), 2.0) == 0.0;
    Show(caret ? text + "|" : text);
    // This frame's text is kept; focus ends for the next frame.
    if (Input::GetKeyDown(Input::Enter, 0) || Input::GetKeyDown(Input::Escape, 0)) focused = false;
}

void TextInput::SetFocused(bool on) { focused = on; }

void TextInput::SetRange(int min, int max) {
    if (boxType == DecimalNumber) {
        // A decimal box stores the int limits as floats; any other type stores them as int32.
        minValue.f = float(min);
        maxValue.f = float(max);
    } else {
        minValue.i = min;
        maxValue.i = max;
    }
}

}  // namespace rain
