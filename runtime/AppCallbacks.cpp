/*
 * Holds the single shared AppCallbacks instance in namespace orv and the public Orv setters; each
 * setter writes its pointer straight into the matching slot of that instance, with no checks or
 * locking.
 */
#include "runtime/AppCallbacks.h"

namespace orv {
AppCallbacks appCallbacks;
}

namespace Orv {
void SetCallback_FrameUpdate(void (*callback)()) { orv::appCallbacks.frameUpdate = callback; }
void SetCallback_BeforeFirstFrame(void (*callback)()) { orv::appCallbacks.beforeFirstFrame = callback; }
void SetCallback_Exit(void (*callback)()) { orv::appCallbacks.exit = callback; }
void SetCallback_FocusChanged(void (*callback)(bool)) { orv::appCallbacks.focusChanged = callback; }
void SetCallback_WindowResized(void (*callback)(int, int)) { orv::appCallbacks.windowResized = callback; }
void SetCallback_BeforeSplash(void (*callback)()) { orv::appCallbacks.beforeSplash = callback; }
}  // namespace Orv
