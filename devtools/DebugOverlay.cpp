#include "devtools/DebugOverlay.h"

#include "core/Config.h"
#include "core/Log.h"
#include "devtools/DebugDraw.h"
#include "devtools/Stopwatch.h"
#include "devtools/Watch.h"
#include "gpu/WindowList.h"
#include "render/VkRender.h"

namespace orv::Debug {

void Init() {
    SetWarningsEnabled(Config::GetInt("silenceWarnings", 0, 1, 0) == 0);
    SetErrorsEnabled(Config::GetInt("silenceErrors", 0, 1, 0) == 0);
    InstallDrawHooks();
    stopwatches.reserve(2);
}

void Update() {
    UpdateFpsStats();
    if (watches.empty() || !overlayShown) {
        SetOverlayVisible(false);
        return;
    }
    SetOverlayVisible(true);
    overlayContent = BuildOverlayText();
}

void Shutdown() {
    DestroyDrawing();
    for (WatchEntry& entry : watches) entry.FreeValue();
}

void UpdateFpsStats() {
    ++frameCount;
    // Presentations of the previous frame: this frame presents after this step.
    presentCount += VkRender::PresentationCount();
    elapsed = static_cast<float>(elapsed + (hooks.deltaTime != nullptr ? hooks.deltaTime() : 0.0));
    if (elapsed < fpsInterval) return;
    // Over the time that actually passed: an interval ends on the first frame past it, and with
    // long frames that overshoot is large (0.7 s frames close a 1 s interval after 1.4 s).
    fps = static_cast<float>(frameCount) / elapsed;
    presentsPerSecond = static_cast<float>(presentCount) / elapsed;
    frameCount = 0;
    presentCount = 0;
    elapsed = 0.0f;
    if (!printFps) return;
    const size_t windowCount = Graphics::windows.size();
    if (windowCount == 1) {
        Log("FPS: " + std::to_string(fps));
    } else {
        Log("FPS: " + std::to_string(fps) + " | total (" + std::to_string(windowCount) +
            ") framebuffers: " + std::to_string(presentsPerSecond));
    }
}

float GetFPS() { return fps; }

void SetFpsInterval(float seconds) {
    // Also refuses NaN. An interval of 0 would end on a frame of zero time and divide by it.
    if (!(seconds > 0.0f)) {
        LogError("Debug::SetFpsInterval() needs an interval above 0 seconds, got " + std::to_string(seconds) + ".");
        return;
    }
    fpsInterval = seconds;
}

std::string BuildOverlayText() {
    std::string text = "<c(.4, 1, .5, .8)>";
    for (size_t i = 0; i < watches.size(); ++i) {
        WatchEntry& entry = watches[i];
        text += "[" + std::to_string(i);
        if (!entry.name.empty()) text += " : " + entry.name;
        text += "] " + WatchToString(entry) + "\n";
    }
    return text;
}

}  // namespace orv::Debug
