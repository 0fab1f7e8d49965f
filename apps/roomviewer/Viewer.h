#pragma once
// The room viewer's globals and the four engine callbacks the program's entry registers.
//
//     Orv::SetCallback_BeforeFirstFrame(rain::BeforeFirstFrame);
//     Orv::SetCallback_FrameUpdate(rain::FrameUpdate);
//     Orv::SetCallback_Exit(rain::OnExit);
//     Orv::SetCallback_FocusChanged(rain::OnWindowFocus);
#include <string>

#include "apps/roomviewer/Rain.h"
#include "core/Sptr.h"
#include "runtime/EngineMain.h"

namespace rain {

class Golf;

/// Caption of the viewer's message boxes and first part of its window title.
extern std::string windowTitle;
/// The viewer object while the viewer runs; empty before the first frame and after exit.
extern orv::sptr<Rain*> app;
/// The golf game when one exists; nothing creates one unless `Rain::golfEnabled` is set.
extern orv::sptr<Golf*> golf;

/// The program's argument count and strings (the first is the program path), as the entry
/// stored them before the engine started.
inline int& argumentCount = Orv::argc;
inline char**& arguments = Orv::argv;

/// Focus callback: losing focus quits when the viewer runs in volatile mode.
void OnWindowFocus(bool focused);
/// Before-first-frame callback: turns the console key off, makes the viewer and starts it.
void BeforeFirstFrame();
/// Frame-update callback: the viewer's per-frame update.
void FrameUpdate();
/// On-exit callback: shuts the viewer down, destroys it and releases the placeholder image.
void OnExit();

/// Releases the placeholder screen image shared by every room.
void ReleasePlaceholderTexture();

}  // namespace rain
