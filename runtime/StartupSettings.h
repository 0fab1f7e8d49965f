#pragma once
// Start-up decisions read from config.ini, kept apart from the window system so they are tested
// without one.
#include <cstdint>

namespace EngineMain {

/// The main window as config.ini asks for it.
struct MainWindowSettings {
    int width = 1920;         ///< `windowRes_X` (10..100000), screen coordinates
    int height = 1080;        ///< `windowRes_Y` (10..100000), screen coordinates
    bool fullscreen = false;  ///< `fullscreen` (0..1)
};

/// Reads the main window's size and fullscreen flag (clamped; unreadable values give defaults).
MainWindowSettings ReadMainWindowSettings();

/// The splash style to play: `splashScreen` (-1..4) -1 or missing keeps `requested`; 0, 1, 2, 3,
/// 4 select the styles 0, 3, 2, 4, 1.
uint8_t ChooseSplashStyle(uint8_t requested);

/// Raises the soft limit of open files to at least `minimum` (never above the hard limit, never
/// lowering it). Returns the soft limit in force afterwards.
uint64_t RaiseOpenFileLimit(uint64_t minimum);

}  // namespace EngineMain
