#pragma once
// Keyboard, mouse and typed text of every window: the per-frame poll, the queries applications
// and engine tools make, and the key and scroll callbacks that collect typed text and the wheel.
//
// Every query takes a window id (0 is the main window). An unknown window, a key outside 0..74
// or a mouse button outside 0..2 gives the neutral answer (false, 0, (0, 0)). While the console
// captures a window its ordinary queries read as if nothing were pressed; the Raw variants (the
// console's own) ignore capture.
#include <cstdint>
#include <string>

#include "core/Vector2.h"
#include "runtime/KeyTable.h"

struct GLFWwindow;

namespace orv {
class Window;
}

namespace Input {

/// Key (engine index) down now.
bool GetKey(int key, int id = 0);
/// Key went down in this poll, or is held on the frame the console closes.
bool GetKeyDown(int key, int id = 0);
/// Key went up in this poll; while captured, true only on the frame capture starts if it is held.
bool GetKeyUp(int key, int id = 0);
/// GetKey ignoring capture.
bool GetKeyRaw(int key, int id = 0);
/// Key went down in this poll, ignoring capture.
bool GetKeyDownRaw(int key, int id = 0);
/// Key went up in this poll, ignoring capture.
bool GetKeyUpRaw(int key, int id = 0);

/// GetKey for mouse button 0 (left), 1 (right) or 2 (middle).
bool GetMouseButton(int button, int id = 0);
/// GetKeyDown for a mouse button.
bool GetMouseButtonDown(int button, int id = 0);
/// GetKeyUp for a mouse button.
bool GetMouseButtonUp(int button, int id = 0);

/// Any of the 75 keys is down.
bool AnyKey(int id = 0);
/// The cursor moved in this poll or a mouse button is down.
bool AnyMouse(int id = 0);
/// Vertical wheel offset received this frame (wheel notches, up positive).
float GetScroll(int id = 0);
/// Cursor in screen coordinates, origin bottom-left, truncated; the window's centre (half its
/// drawable size) while captured.
orv::Vector2Int GetMousePixel(int id = 0);
/// Cursor in normalised device coordinates (-1..1, y up); (0, 0) while captured.
orv::Vector2 GetMouseNDC(int id = 0);
/// Cursor as 0..1 of the window (y up); (0.5, 0.5) while captured.
orv::Vector2 GetMouseViewport(int id = 0);
/// Cursor movement of the first window in this poll, screen coordinates, y up (also while the
/// cursor is locked); (0, 0) while the main window is captured.
orv::Vector2 GetMouseDelta();
/// Frees the cursor (the main window's for an unknown id).
void UnlockCursor(int id = 0);
/// Locks and hides the cursor (the main window's for an unknown id); the pixel and NDC
/// positions keep their last free value while the movement is still reported.
void LockCursor(int id = 0);

/// The letter (or space) produced this poll by holding it: at once, then every 0.3 s; 0 for
/// none; 0xFF for an unknown window.
uint8_t GetTypedChar(int id = 0);
/// EditText with the window's typed text; nothing when unknown or captured.
void ApplyTypedText(std::string& text, int id = 0);
/// EditText ignoring capture (the console's input line).
void ApplyTypedTextRaw(std::string& text, int id = 0);
/// Applies the window's typed text to `text`: backspace removes the last character (when there
/// is one), any other character is appended.
void EditText(std::string& text, const orv::Window& window);

/// The per-frame poll of a window (the main window for an unknown id): cursor, keys, mouse
/// buttons, the held letter and its repeat after `deltaSeconds` (this frame's delta time), and
/// for the main window the gamepads.
void Update(int id, double deltaSeconds);
/// The cursor part of the poll.
void UpdateMouse(int id);

/// End of every frame: empties the typed text of every window.
void ClearTypedText();
/// End of every frame: sets the wheel offset of every window to 0.
void ResetScroll();

}  // namespace Input

namespace Orv {

/// GLFW key callback of every window: a press or repeat appends the key's character (US layout,
/// shifted when the main window's left shift was down at the last poll) to its typed text.
void KeyCallback(GLFWwindow* handle, int key, int scancode, int action, int mods);
/// GLFW scroll callback of every window: the vertical offset replaces the window's scroll.
void ScrollCallback(GLFWwindow* handle, double xOffset, double yOffset);

}  // namespace Orv
