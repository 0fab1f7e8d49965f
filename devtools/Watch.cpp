/*
 * Implements the type-erased storage behind the watch list. Each entry keeps a void pointer and a
 * type code, and VisitTyped turns the pair back into a typed pointer, so freeing and formatting
 * use the layout that the code names. WatchToString formats a value and ages an owned entry.
 * ClearWatches drops the owned copies and keeps the tracked ones, and the detail lookups back
 * Watch and Track.
 */
#include "devtools/Watch.h"

#include <algorithm>

#include "devtools/DebugOverlay.h"
#include "scene/Canvas.h"

namespace orv::Debug {

namespace {

// Calls f with the value of `code` as a typed pointer (T* for the code's T).
template <typename F>
void VisitTyped(uint8_t code, void* value, F&& f) {
    // The case numbers must match WatchTypeCode. For an unknown code nothing is called, so
    // FreeValue deletes nothing and WatchToString returns empty text.
    switch (code) {
        case 0: f(static_cast<float*>(value)); return;
        case 1: f(static_cast<double*>(value)); return;
        case 2: f(static_cast<int8_t*>(value)); return;
        case 3: f(static_cast<int16_t*>(value)); return;
        case 4: f(static_cast<int32_t*>(value)); return;
        case 5: f(static_cast<int64_t*>(value)); return;
        case 6: f(static_cast<uint8_t*>(value)); return;
        case 7: f(static_cast<uint16_t*>(value)); return;
        case 8: f(static_cast<uint32_t*>(value)); return;
        case 9: f(static_cast<uint64_t*>(value)); return;
        case 10: f(static_cast<bool*>(value)); return;
        case 11: f(static_cast<Vector2*>(value)); return;
        case 12: f(static_cast<Vector3*>(value)); return;
        case 13: f(static_cast<Vector3d*>(value)); return;
        case 14: f(static_cast<Quaternion*>(value)); return;
        case 15: f(static_cast<Matrix4x4*>(value)); return;
        case 16: f(static_cast<std::string*>(value)); return;
        default: return;
    }
}

// Rows of a column-major matrix under the entry's line: "\n[m0][m4][m8][m12]\n..." with no
// break after the last row.
std::string MatrixText(const Matrix4x4& m) {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        text += '\n';
        for (int column = 0; column < 4; ++column) {
            text += '[';
            // Element (row, column) of the column-major matrix sits at column*4+row, so row 1
            // prints m1, m5, m9, m13.
            text += std::to_string(m[column * 4 + row]);
            text += ']';
        }
    }
    return text;
}

template <typename T>
std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, std::string>) return value;
    else if constexpr (std::is_same_v<T, Matrix4x4>) return MatrixText(value);
    else if constexpr (std::is_same_v<T, bool>) return value ? "1" : "0";
    // int8_t and uint8_t are characters to streams: widen them so they print as numbers.
    else if constexpr (std::is_arithmetic_v<T>) return std::to_string(+value);
    else return value.ToString();
}

// "<age>" with the age cut (not rounded) one digit after the point.
std::string AgeSuffix(float age) {
    // std::to_string gives six decimals: an age of 2.37 becomes "2.370000", is cut to "2.3" and is
    // shown as "<2.3>".
    std::string text = std::to_string(age);
    const size_t point = text.find('.');
    if (point != std::string::npos) text.resize(point + 2);
    return "<" + text + ">";
}

}  // namespace

void WatchEntry::FreeValue() {
    // Tracked entries point at the caller's variable and are never deleted here.
    if (!ownsValue || value == nullptr) return;
    VisitTyped(type, value, [](auto* typed) { delete typed; });
    value = nullptr;
}

std::string WatchToString(WatchEntry& entry) {
    std::string text;
    if (entry.value != nullptr) VisitTyped(entry.type, entry.value, [&](auto* typed) { text = ValueText(*typed); });
    // Tracked entries show their value without an age.
    if (!entry.ownsValue) return text;
    const double delta = hooks.deltaTime != nullptr ? hooks.deltaTime() : 0.0;
    // The -1 set by Watch on a refresh makes this display show <0.0>. Later displays add the
    // delta, so 0.0 plus 0.016 still shows <0.0>.
    entry.age = entry.age == -1.0f ? 0.0f : static_cast<float>(entry.age + delta);
    return text + AgeSuffix(entry.age);
}

void ClearWatches() {
    // Walking from the end means an erase never shifts an entry that has not yet been visited.
    for (size_t i = watches.size(); i-- > 0;) {
        if (!watches[i].ownsValue) continue;
        // The entry is the only holder of the copy, so it is freed before the entry disappears.
        watches[i].FreeValue();
        watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void WatchVector(const char* name, const Vector3& value) { Watch(value, name); }

void SetOverlayVisible(bool visible) {
    // Without a debug canvas, as before Init, only the flag changes.
    overlayVisible = visible;
    // Showing refreshes the canvas size: only on a change.
    if (Canvas* canvas = debugCanvas.Get(); canvas != nullptr && canvas->IsVisible() != visible)
        canvas->SetVisible(visible, false);
}

namespace detail {

WatchEntry* FindOwned(const std::string& name) {
    // Only owned entries match, so a tracked entry of the same name is never refreshed by Watch;
    // the first match wins.
    auto found = std::find_if(watches.begin(), watches.end(),
                              [&](const WatchEntry& entry) { return entry.ownsValue && entry.name == name; });
    return found != watches.end() ? &*found : nullptr;
}

bool IsWatched(const void* pointer, const std::string& name) {
    // Owned and tracked entries both count, and a match on either the pointer or the name is
    // enough.
    return std::any_of(watches.begin(), watches.end(),
                       [&](const WatchEntry& entry) { return entry.value == pointer || entry.name == name; });
}

}  // namespace detail

}  // namespace orv::Debug
