#pragma once
#include <cstdint>
#include <string>
#include <thread>

namespace orv {

/// How far start-up or shutdown has come. Plain bytes: written on the main thread only.
struct EngineStatus {
    static bool IsPreInit();        ///< true until the main thread is registered
    static bool IsGraphicsReady();  ///< the main window and device exist
    static bool IsTerminated();     ///< the device is gone (or start-up ended)
    static bool IsShuttingDown();   ///< shutdown has begun

    static void SetGraphicsReady(bool value);
    static void SetTerminated(bool value);
    static void SetShuttingDown(bool value);
};

}  // namespace orv

namespace Orv {

/// Folder of config.ini and the local controllers.txt; "./" (the working folder) by default.
extern std::string dataFolder;
/// File name of the resource pack, opened in the working folder at start-up.
extern std::string resourcePackName;
/// Set by Quit; ends the main loop before its next frame. Never cleared.
extern bool quitRequested;
/// Lighting on, and whether this engine instance has a lighting engine at all.
extern bool lightingEnabled;
extern bool lightingAvailable;

/// Records the calling thread as the main thread and clears preInit.
void RegisterMainThread();
/// Whether the calling thread is the registered main thread (false before registration).
bool IsMainThread();
/// Returns while preInit is set or on the main thread; otherwise a fatal error naming `context`.
void AssertMainThread(const char* context);

void SetLightingEnabled(bool on);
bool GetLightingEnabled();

void Quit();
std::string GetDataFolder();

/// `value` in fixed notation cut (not rounded) to `decimals` (at most 6) decimals.
std::string FloatToString(float value, uint8_t decimals);

/// Restores the state of program load (tests only).
void ResetEngineStateForTests();

}  // namespace Orv
