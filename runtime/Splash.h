#pragma once
// The engine splash: before the application's first frame, the engine logo on a coloured
// background, a faint build line, and a fade to black. It runs the ordinary main loop (so input,
// the console and window events keep working) with its own frame-update callback, then removes
// everything it made and resets the frame clocks, so the application starts at time 0.
#include <cstdint>

#include "core/Color.h"
#include "core/Component.h"
#include "core/ComponentRegistry.h"
#include "core/Sptr.h"

namespace orv {

class Material;

/// One splash run's timing and fade. Times are application time, seconds.
struct SplashState {
    float startDelay = 3.7f;     ///< the fade begins after this
    float fadeDuration = 1.3f;   ///< length of the fade to opaque
    float hold = 0.5f;           ///< black this long after the fade
    Color fadeColor{0, 0, 0, 1}; ///< pushed to the overlay as "color" (sRGB); only its alpha changes
    sptr<Material*> overlay;     ///< the full-screen overlay's material
    bool done = false;           ///< the main loop's stop flag
};

}  // namespace orv

namespace EngineMain {

/// Highest splash style; a higher one plays nothing (with a warning).
constexpr uint8_t kLastSplashStyle = 4;

/// The running splash, for its frame-update callback; null when none runs. Main thread.
extern orv::SplashState* currentSplash;

/// The splash scene's components, walked once per frame at UpdateStage::SplashComponents
/// (their Update in order). The engine adds none. Main thread.
extern orv::ComponentRegistry<orv::Component> splashComponents;

/// Plays the splash of `style` (1..4) on the main window and returns when it is over: the scene
/// "Splash Scene" with its camera, logo, overlay and build line runs through the main loop (on
/// the current loop host) until application time passes 5.5 s, Orv::Quit is called or the main
/// window closes; then it is deleted, the former active scene and the application's
/// frame-update callback are back, and the delta, application and shader times are 0.
/// Style 0 returns at once; so do a style above 4 (after a warning) and a logo that does not
/// load (after the loader's error): nothing made, clocks untouched. Main thread.
void RunSplash(uint8_t style);

/// The frame-update callback while the splash runs: fades the overlay in between 3.7 s and
/// 5.0 s of application time and ends the splash on the first frame after 5.5 s.
void SplashFrameUpdate();

}  // namespace EngineMain
