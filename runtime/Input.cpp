/*
 * Polls each window's keyboard and mouse through the installed InputSource once per frame and
 * answers queries from that window's InputState. Update runs the cursor poll, then the key and
 * button poll that shifts every state byte, then the held-letter repeat timer, and for the main
 * window the gamepads. Key and button queries resolve the id to a window's state and pass the
 * state byte through StateByteEdge, which applies console capture unless raw. Typed text and wheel
 * scroll arrive through GLFW callbacks between polls; ClearTypedText and ResetScroll empty them at
 * the end of each frame.
 */
#include "runtime/Input.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <span>

#include "core/FrameClock.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "runtime/Gamepad.h"
#include "runtime/InputSource.h"
#include "runtime/WindowCallbacks.h"

namespace Input {

namespace {

using orv::InputEdge;
using orv::InputState;

// A held letter is typed again after this many seconds (plus the frame that notices).
constexpr float kLetterRepeatSeconds = 0.3f;
// Sentinel for currentLetter meaning no letter is held; it lies outside every character the poll
// stores.
constexpr int16_t kNoLetter = -1;

InputState* StateOf(int id) {
    orv::Window* window = Orv::FindWindow(id);
    return window ? &window->input : nullptr;
}

// Poll and cursor-lock functions fall back to the main window for an unknown id, while queries
// give their neutral answer instead.
orv::Window* WindowOrMain(int id) {
    orv::Window* window = Orv::FindWindow(id);
    return window ? window : Graphics::mainWindow;
}

/// The rule of every key and mouse-button query. `raw` ignores capture.
bool Query(std::span<const uint8_t> bytes, int index, int id, InputEdge edge, bool raw) {
    const InputState* state = StateOf(id);
    // An unknown window reads false, and so does an index outside the span (75 keys,
    // kMouseButtonCount buttons).
    if (!state || index < 0 || index >= static_cast<int>(bytes.size())) return false;
    const uint8_t byte = bytes[index];
    if (raw) return orv::StateByteEdge(byte, edge, false, false);
    return orv::StateByteEdge(byte, edge, state->captured, state->capturedLastFrame);
}

std::span<const uint8_t> KeysOf(int id) {
    const InputState* state = StateOf(id);
    return state ? std::span<const uint8_t>(state->keys) : std::span<const uint8_t>();
}

std::span<const uint8_t> ButtonsOf(int id) {
    const InputState* state = StateOf(id);
    return state ? std::span<const uint8_t>(state->mouseButtons) : std::span<const uint8_t>();
}

/// A state byte after a poll that found the key `down`: bit 1 keeps whether it was down before,
/// bit 2 whether it was let go now.
uint8_t NextKeyState(uint8_t old, bool down) {
    // Worked bits: held last poll and up now gives WasDown|Released; held both polls gives
    // Down|WasDown; just pressed gives Down alone.
    uint8_t next = down ? orv::KeyState_Down : 0;
    // Released lasts one poll only: on the next poll old has no Down bit, so the byte becomes 0.
    if (old & orv::KeyState_Down) next |= down ? orv::KeyState_WasDown : orv::KeyState_WasDown | orv::KeyState_Released;
    return next;
}

void PollKeys(InputState& state, GLFWwindow* handle, orv::InputSource& source) {
    state.currentLetter = kNoLetter;
    for (int key = 0; key < kKeyCount; ++key) {
        const int glfwKey = GlfwKeyOf(key);
        // Indices without a GLFW key are never polled, so this loop never writes their byte.
        if (glfwKey < 0) continue;
        const bool down = source.KeyDown(handle, glfwKey);
        state.keys[key] = NextKeyState(state.keys[key], down);
        // The last letter of the alphabet that is held wins; space overrides every letter.
        if (down && key <= Z) state.currentLetter = static_cast<int16_t>('a' + key);
    }
    if (state.keys[Space] & orv::KeyState_Down) state.currentLetter = ' ';
    for (int button = 0; button < InputState::kMouseButtonCount; ++button)
        state.mouseButtons[button] = NextKeyState(state.mouseButtons[button], source.MouseButtonDown(handle, button));
}

/// The held letter is typed at once, then again every kLetterRepeatSeconds while it stays held.
void RepeatLetter(InputState& state, float deltaSeconds) {
    state.typedLetter = 0;
    if (state.currentLetter == kNoLetter) {
        // Releasing every letter zeroes the timer, so the next press types at once.
        state.repeatTimer = 0.0f;
    } else {
        // A different letter types immediately. So does the same letter once its timer has reached
        // 0.
        if (state.currentLetter != state.lastLetter || state.repeatTimer == 0.0f) {
            state.typedLetter = static_cast<uint8_t>(state.currentLetter);
            state.repeatTimer = kLetterRepeatSeconds;
        }
        // Worked example at 60 fps (delta about 0.0167 s): the poll that types a new 'a' sets 0.3
        // and does not subtract. Each later poll subtracts the delta, and after about 18 polls the
        // timer hits 0 and 'a' is typed again.
        if (state.currentLetter == state.lastLetter) state.repeatTimer = std::max(0.0f, state.repeatTimer - deltaSeconds);
    }
    // Must come after both comparisons with lastLetter above.
    state.lastLetter = state.currentLetter;
}

}  // namespace

bool GetKey(int key, int id) { return Query(KeysOf(id), key, id, InputEdge::Held, false); }
bool GetKeyDown(int key, int id) { return Query(KeysOf(id), key, id, InputEdge::Pressed, false); }
bool GetKeyUp(int key, int id) { return Query(KeysOf(id), key, id, InputEdge::Released, false); }
bool GetKeyRaw(int key, int id) { return Query(KeysOf(id), key, id, InputEdge::Held, true); }
bool GetKeyDownRaw(int key, int id) { return Query(KeysOf(id), key, id, InputEdge::Pressed, true); }
bool GetKeyUpRaw(int key, int id) { return Query(KeysOf(id), key, id, InputEdge::Released, true); }

bool GetMouseButton(int button, int id) { return Query(ButtonsOf(id), button, id, InputEdge::Held, false); }
bool GetMouseButtonDown(int button, int id) { return Query(ButtonsOf(id), button, id, InputEdge::Pressed, false); }
bool GetMouseButtonUp(int button, int id) { return Query(ButtonsOf(id), button, id, InputEdge::Released, false); }

bool AnyKey(int id) {
    const InputState* state = StateOf(id);
    // Capture hides every key here; there is no raw variant.
    if (!state || state->captured) return false;
    return std::any_of(state->keys.begin(), state->keys.end(), [](uint8_t byte) { return byte & orv::KeyState_Down; });
}

bool AnyMouse(int id) {
    const InputState* state = StateOf(id);
    if (!state || state->captured) return false;
    // Movement counts even while the cursor is locked, because UpdateMouse sets cursorDelta before
    // its cursorFree check.
    return state->cursorDelta != orv::Vector2{} ||
           std::any_of(state->mouseButtons.begin(), state->mouseButtons.end(),
                       [](uint8_t byte) { return byte & orv::KeyState_Down; });
}

float GetScroll(int id) {
    const InputState* state = StateOf(id);
    return state && !state->captured ? state->scroll : 0.0f;
}

orv::Vector2Int GetMousePixel(int id) {
    const orv::Window* window = Orv::FindWindow(id);
    if (!window) return {};
    // While captured, the position is the centre: a 1920x1080 drawable gives (960, 540).
    const orv::Vector2 at = window->input.captured ? window->pixelSize * 0.5f : window->input.cursorPixel;
    return {static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)};
}

orv::Vector2 GetMouseNDC(int id) {
    const InputState* state = StateOf(id);
    return state ? orv::CursorNdcOf(*state) : orv::Vector2{};
}

orv::Vector2 GetMouseViewport(int id) {
    const InputState* state = StateOf(id);
    if (!state) return {};
    if (state->captured) return {0.5f, 0.5f};
    // Maps NDC -1..1 to 0..1. For example, NDC (-1, 1) at the top-left gives (0, 1).
    return state->cursorNdc * 0.5f + orv::Vector2{0.5f, 0.5f};
}

orv::Vector2 GetMouseDelta() {
    if (Graphics::windows.empty()) return {};
    if (Graphics::mainWindow && Graphics::mainWindow->input.captured) return {};
    // The delta is the front window's, whichever window is main.
    return Graphics::windows.front()->input.cursorDelta;
}

namespace {
void SetCursorLocked(int id, bool locked) {
    orv::Window* window = WindowOrMain(id);
    if (!window) return;
    Source().SetCursorLocked(window->handle, locked);
    // cursorFree decides whether UpdateMouse keeps updating the pixel and NDC positions.
    window->input.cursorFree = !locked;
}
}  // namespace

void UnlockCursor(int id) { SetCursorLocked(id, false); }
void LockCursor(int id) { SetCursorLocked(id, true); }

uint8_t GetTypedChar(int id) {
    const InputState* state = StateOf(id);
    // 0xFF keeps an unknown window apart from 0, which means no letter this poll.
    return state ? state->typedLetter : 0xFF;
}

void EditText(std::string& text, const orv::Window& window) {
    // Characters apply in arrival order: "ab\b" appends only "a". A backspace on empty text is
    // dropped.
    for (const char c : window.input.typedText) {
        if (c != '\b')
            text += c;
        else if (!text.empty())
            text.pop_back();
    }
}

void ApplyTypedText(std::string& text, int id) {
    const orv::Window* window = Orv::FindWindow(id);
    if (window && !window->input.captured) EditText(text, *window);
}

void ApplyTypedTextRaw(std::string& text, int id) {
    if (const orv::Window* window = Orv::FindWindow(id)) EditText(text, *window);
}

void UpdateMouse(int id) {
    orv::Window* window = WindowOrMain(id);
    if (!window) return;
    InputState& state = window->input;
    const orv::Vector2 at = Source().CursorPosition(window->handle);
    const float width = window->size.x, height = window->size.y;
    // GLFW measures y from the top. With a height of 600, a cursor at y 100 becomes 500.
    const orv::Vector2 bottomLeft{at.x, height - at.y};
    // On frame 0 there is no earlier position, so no movement is reported.
    state.cursorDelta = Orv::GetFrameCount() != 0 ? bottomLeft - state.lastCursor : orv::Vector2{};
    state.lastCursor = bottomLeft;
    // A locked cursor still produces a delta, but its pixel and NDC positions keep their last free
    // values.
    if (!state.cursorFree) return;
    state.cursorPixel = bottomLeft;
    // A window without area (minimised to 0x0) has no normalised position: keep the last one.
    if (width > 0.0f && height > 0.0f) state.cursorNdc = {at.x / width * 2.0f - 1.0f, 1.0f - at.y / height * 2.0f};
}

void Update(int id, double deltaSeconds) {
    orv::Window* window = WindowOrMain(id);
    if (!window) return;
    InputState& state = window->input;
    orv::InputSource& source = Source();
    // Passes the resolved window's own id, so an unknown id polls the cursor of the same main
    // window.
    UpdateMouse(static_cast<int>(window->id));
    PollKeys(state, window->handle, source);
    // Upper case follows the main window's left shift; shift with space gives 0, no letter.
    if (GetKey(LeftShift, 0) && state.currentLetter != kNoLetter) state.currentLetter -= 'a' - 'A';
    RepeatLetter(state, static_cast<float>(deltaSeconds));
    // Gamepads are polled once per frame, only on the main window's update.
    if (window == Graphics::mainWindow) PollGamepads(source);
}

void ClearTypedText() {
    for (orv::Window* window : Graphics::windows) window->input.typedText.clear();
}

void ResetScroll() {
    for (orv::Window* window : Graphics::windows) window->input.scroll = 0.0f;
}

}  // namespace Input

namespace Orv {

void KeyCallback(GLFWwindow* handle, int key, int /*scancode*/, int action, int /*mods*/) {
    // Both press and repeat append; repeat follows the system's key repeat, not RepeatLetter's
    // timer.
    if (action == GLFW_RELEASE) return;
    orv::Window* window = FindWindowByHandle(handle);
    if (!window) return;
    // Shift comes from the main window's last poll, read raw so console capture keeps it. It does
    // not come from the event's mods. Keys that type nothing give 0 and append nothing.
    if (const char c = Input::CharacterForKey(key, Input::GetKeyRaw(Input::LeftShift, 0))) window->input.typedText += c;
}

void ScrollCallback(GLFWwindow* handle, double /*xOffset*/, double yOffset) {
    // A second wheel event in the same frame overwrites the first rather than adding to it.
    if (orv::Window* window = FindWindowByHandle(handle)) window->input.scroll = static_cast<float>(yOffset);
}

}  // namespace Orv
