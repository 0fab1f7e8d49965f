// The viewer's globals and its four engine callbacks.
#include "apps/roomviewer/Viewer.h"

#include "core/EngineState.h"
#include "devtools/CommandConsole.h"

namespace rain {

std::string windowTitle = "Pellmire - 1.1.2";
orv::sptr<Rain*> app;
orv::sptr<Golf*> golf;

void OnWindowFocus(bool focused) {
    if (!focused && app && app->volatileMode) Orv::Quit();
}

void BeforeFirstFrame() {
    // The viewer's keys are its own: the console key must not open the developer console.
    orv::CommandConsole::Disable();
    app = new Rain();
    app->Start();
}

void FrameUpdate() {
    if (app) app->Update();
}

void OnExit() {
    if (app) {
        app->Shutdown();
        app.Destroy();
    }
    app = nullptr;
    ReleasePlaceholderTexture();
}

}  // namespace rain
