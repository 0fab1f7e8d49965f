#pragma once
// Watched values: named values shown one per line on the debug overlay. Watch<T> stores a copy
// (call it again to refresh; the line shows the seconds since the last change), Track<T> reads
// the caller's own variable afresh every frame.
//
//     orv::Debug::Watch(speed, "speed");       // [0 : speed] 5.000000<0.0>
//     orv::Debug::Track(&position, "player");  // [1 : player] (1.000000, 2.000000, 3.000000)
//
// Main thread only.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Vector2.h"
#include "core/Vector3.h"

namespace orv::Debug {

/// The type code of a watchable T, or -1. Codes: 0 float, 1 double, 2-5 signed 8/16/32/64-bit,
/// 6-9 unsigned 8/16/32/64-bit, 10 bool, 11 Vector2, 12 Vector3, 13 Vector3d, 14 Quaternion,
/// 15 Matrix4x4, 16 string.
template <typename T>
constexpr int WatchTypeCode() {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, float>) return 0;
    else if constexpr (std::is_same_v<U, double>) return 1;
    else if constexpr (std::is_same_v<U, int8_t>) return 2;
    else if constexpr (std::is_same_v<U, int16_t>) return 3;
    else if constexpr (std::is_same_v<U, int32_t>) return 4;
    else if constexpr (std::is_same_v<U, int64_t>) return 5;
    else if constexpr (std::is_same_v<U, uint8_t>) return 6;
    else if constexpr (std::is_same_v<U, uint16_t>) return 7;
    else if constexpr (std::is_same_v<U, uint32_t>) return 8;
    else if constexpr (std::is_same_v<U, uint64_t>) return 9;
    else if constexpr (std::is_same_v<U, bool>) return 10;
    else if constexpr (std::is_same_v<U, Vector2>) return 11;
    else if constexpr (std::is_same_v<U, Vector3>) return 12;
    else if constexpr (std::is_same_v<U, Vector3d>) return 13;
    else if constexpr (std::is_same_v<U, Quaternion>) return 14;
    else if constexpr (std::is_same_v<U, Matrix4x4>) return 15;
    else if constexpr (std::is_same_v<U, std::string>) return 16;
    else return -1;
}

/// One line of the watch list. Copying an entry copies the pointer: the list entry is the only
/// holder of an owned copy.
struct WatchEntry {
    /// True for Watch (the entry owns a heap copy), false for Track (the caller's variable).
    bool ownsValue = false;
    /// Owned values: seconds of overlay display since the last change; -1 marks a value
    /// replaced since the last display.
    float age = 0.0f;
    std::string name;
    /// The type code of the value (see WatchTypeCode).
    uint8_t type = 2;
    void* value = nullptr;

    /// Deletes an owned copy as the type its code names and nulls the pointer; tracked entries
    /// are left alone.
    void FreeValue();
};

/// The watch list, in order of addition.
inline std::vector<WatchEntry> watches;

/// The value text of an entry, by its type code; an owned entry also advances its age by the
/// frame's delta time (or starts it at 0 after a change) and appends "<age>" with one decimal.
std::string WatchToString(WatchEntry& entry);
/// Removes every owned entry, freeing its copy; tracked entries stay.
void ClearWatches();
/// The physics' watch hook: Watch<Vector3>.
void WatchVector(const char* name, const Vector3& value);
/// Shows or hides the overlay (Track shows it at once; Update decides each frame).
void SetOverlayVisible(bool visible);

namespace detail {
// The first owned entry named `name`, or null.
WatchEntry* FindOwned(const std::string& name);
// Whether any entry holds `pointer` or is named `name`.
bool IsWatched(const void* pointer, const std::string& name);
}  // namespace detail

/// Shows a copy of `value` under `name`. The first owned entry of that name is refreshed in
/// place (age <0.0> at the next display); a different T replaces the copy and its type code
/// together, so the value is never read with another type's layout. A T without a code adds
/// nothing.
template <typename T>
void Watch(const T& value, const std::string& name) {
    constexpr int code = WatchTypeCode<T>();
    if constexpr (code < 0) {
        return;
    } else if (WatchEntry* entry = detail::FindOwned(name)) {
        entry->FreeValue();
        entry->value = new std::remove_cv_t<T>(value);
        entry->type = static_cast<uint8_t>(code);
        entry->age = -1.0f;
    } else {
        watches.push_back(WatchEntry{true, 0.0f, name, static_cast<uint8_t>(code), new std::remove_cv_t<T>(value)});
    }
}

/// Shows the variable at `pointer` under `name`, read afresh every frame; the caller keeps it
/// alive for the whole run. A pointer or name already on the list is ignored; a T without a
/// code logs an error.
template <typename T>
void Track(T* pointer, const std::string& name) {
    if (detail::IsWatched(pointer, name)) return;
    constexpr int code = WatchTypeCode<T>();
    if constexpr (code < 0) {
        LogError("Failed to Track '" + name + "', unsupported type!");
    } else {
        watches.push_back(WatchEntry{false, 0.0f, name, static_cast<uint8_t>(code), const_cast<void*>(static_cast<const void*>(pointer))});
        SetOverlayVisible(true);
    }
}

}  // namespace orv::Debug
