#pragma once
// The debug module's start-up, per-frame step and shutdown, with the frame statistics and the
// state of the overlay that lists the watched values (Watch.h) in the main window's top-left
// corner. The overlay's text is built here each frame into `overlayContent`; drawing it is the
// job of the overlay's text component. Main thread only.
#include <cstdint>
#include <string>

#include "core/Sptr.h"

namespace orv {
class Camera;
class Canvas;
class Font;
class Object2D;
class Scene;
}  // namespace orv

namespace orv::Debug {

/// Seams to the runtime above the debug tools; each may be null (a zero frame time).
struct DebugHooks {
    /// The frame's delta time in seconds.
    double (*deltaTime)() = nullptr;
};
inline DebugHooks hooks{};

/// The scene "Orv::Debug": the overlay camera, its canvas and the drawing's objects. Owned by
/// the engine's scene list, which destroys it before Shutdown.
inline Scene* debugScene = nullptr;
/// The overlay camera on the main window: 2D only (clear mode 3), sorted after every other
/// camera (render order FLT_MAX), layer 63.
inline sptr<Camera*> debugCamera;
/// The engine's default font (".engine/Zedevar.ttf"), also `FontRenderer::defaultFont`.
inline sptr<Font*> debugFont;
/// The overlay canvas "Debug Canvas", a child of the overlay camera's canvas; hidden while
/// nothing is watched.
inline sptr<Canvas*> debugCanvas;
/// The top-left object whose FontRenderer shows the watch list.
inline sptr<Object2D*> overlayText;
/// The layer of everything the overlay camera draws.
inline constexpr uint64_t kOverlayLayer = uint64_t(1) << 63;

/// The overlay may be shown (the "showDebug" command; the console hides it while open).
inline bool overlayShown = true;
/// The overlay is on screen this frame.
inline bool overlayVisible = false;
/// The overlay's text of this frame: the colour tag, then one line per watch entry.
inline std::string overlayContent;

/// Length of one statistics interval in seconds.
inline float fpsInterval = 1.0f;
/// Frames, presentations and seconds of the running interval.
inline int32_t frameCount = 0;
inline int32_t presentCount = 0;
inline float elapsed = 0.0f;
/// Frames and presentations per second of the last completed interval (0 before the first).
inline float fps = 0.0f;
inline float presentsPerSecond = 0.0f;
/// Print "FPS: ..." at the end of each interval.
inline bool printFps = false;

/// Start-up: the log gates, the debug scene with the overlay camera, canvas and text, the
/// default font, room for two stopwatches, the physics' and octrees' debug drawer. Needs the
/// frame renderer and the resources.
void Init();
/// The log gates from "silenceWarnings" / "silenceErrors" (0..1, default 0): 1 silences.
void ApplyLogSettings();
/// Once per frame after SubmitDraw: frame statistics, then the overlay's visibility and text.
void Update();
/// Shutdown: destroys the drawing, the overlay camera, the font (and the default font), the
/// canvas and the text object, then frees every watched copy.
void Shutdown();

/// Counts a frame and its delta time; at the end of an interval stores the rates over the
/// elapsed time and restarts the count.
void UpdateFpsStats();
/// Frames per second of the last completed interval.
float GetFPS();
/// Sets the statistics interval in seconds; refuses (with an error) one that is not above 0.
void SetFpsInterval(float seconds);
/// The overlay's text: "<c(.4, 1, .5, .8)>", then "[i : name] value" per entry, each line ended.
std::string BuildOverlayText();
/// Copies `font` into the debug font object (glyphs and metrics copied, atlas shared), so every
/// holder of the debug font's handle sees the new glyphs. An empty `font` is fatal; without a
/// debug font (it did not load) the copy is refused with an error. Main thread.
void SetFont(sptr<Font*> font);

}  // namespace orv::Debug
