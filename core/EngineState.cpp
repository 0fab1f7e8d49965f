/*
 * Holds the engine's process-wide state: start-up and shutdown flags, the registered main thread,
 * the data folder and resource pack name, and the quit and lighting switches. preInitFlag is the
 * atomic copy of the pre-init state that IsPreInit, IsMainThread and AssertMainThread read, so
 * worker threads can consult it. RegisterMainThread must run on the main thread before
 * IsMainThread returns true; until then AssertMainThread lets every thread through.
 * ResetEngineStateForTests puts every value here back to its load-time default.
 */
#include "core/EngineState.h"

#include <atomic>
#include <cstdio>

#include "core/Fatal.h"
#include "core/Log.h"

namespace {
// The defaults are the program-load state; ResetEngineStateForTests restores them by assigning a
// fresh StatusBytes.
struct StatusBytes {
    bool preInit = true;
    bool graphicsReady = false;
    bool terminated = false;
    bool shuttingDown = false;
};
StatusBytes status;
// Read by worker threads through the guard; atomic so the read is defined.
std::atomic<std::thread::id> mainThreadId{};
// Starts true so that calls made before RegisterMainThread count as pre-init on every thread.
std::atomic<bool> preInitFlag{true};
}  // namespace

namespace orv {
bool EngineStatus::IsPreInit() { return preInitFlag.load(); }
bool EngineStatus::IsGraphicsReady() { return status.graphicsReady; }
bool EngineStatus::IsTerminated() { return status.terminated; }
bool EngineStatus::IsShuttingDown() { return status.shuttingDown; }
void EngineStatus::SetGraphicsReady(bool value) { status.graphicsReady = value; }
void EngineStatus::SetTerminated(bool value) { status.terminated = value; }
void EngineStatus::SetShuttingDown(bool value) { status.shuttingDown = value; }
}  // namespace orv

namespace Orv {

std::string dataFolder = "./";
std::string resourcePackName = "resources.grov";
bool quitRequested = false;
bool lightingEnabled = true;
bool lightingAvailable = true;

// The id is stored before the flag is cleared, and both are sequentially consistent, so a thread
// that reads preInitFlag as false then reads the registered id rather than the empty one.
void RegisterMainThread() {
    mainThreadId.store(std::this_thread::get_id());
    preInitFlag.store(false);
    status.preInit = false;
}

// Even the future main thread gets false before registration, so its prints are queued rather than
// written.
bool IsMainThread() { return !preInitFlag.load() && mainThreadId.load() == std::this_thread::get_id(); }

void AssertMainThread(const char* context) {
    if (preInitFlag.load() || mainThreadId.load() == std::this_thread::get_id()) return;
    FatalError(std::string("Thread Unsafe function called on secondary thread. context: '") + context + "'");
}

void SetLightingEnabled(bool on) {
    // Turning lighting off is always accepted; turning it on needs lightingAvailable, and
    // otherwise lightingEnabled keeps its value and only the error is logged.
    if (lightingAvailable || !on) {
        lightingEnabled = on;
        return;
    }
    LogError(
        "Orv::SetLightingEnabled() -> Lighting engine is disabled in this OrvEngine instance.  change that in the "
        "OrvEngineStartInfo struct in the EngineMain::Start() call.");
}

bool GetLightingEnabled() { return lightingEnabled; }

void Quit() { quitRequested = true; }

std::string GetDataFolder() { return dataFolder; }

// For example, 2.999 with 2 decimals: "%f" gives "2.999000", the point is at 1, so the result is
// "2" + ".99" = "2.99"; with 0 decimals it is "2" with no point.
std::string FloatToString(float value, uint8_t decimals) {
    // "%f" writes exactly six decimals, so more could not be taken from the text.
    if (decimals > 6) decimals = 6;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    std::string text(buffer);
    size_t point = text.find('.');
    // A text with no point (such as "inf" or "nan") is returned whole.
    if (point == std::string::npos) return text;
    std::string out = text.substr(0, point);
    if (decimals > 0) out += text.substr(point, 1 + decimals);
    return out;
}

void ResetEngineStateForTests() {
    status = StatusBytes{};
    preInitFlag.store(true);
    mainThreadId.store(std::thread::id{});
    dataFolder = "./";
    resourcePackName = "resources.grov";
    quitRequested = false;
    lightingEnabled = true;
    lightingAvailable = true;
}

}  // namespace Orv
