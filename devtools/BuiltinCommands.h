#pragma once
// The console's built-in command handlers. Each takes the words typed after the command's name,
// reports wrong input by a printed line and otherwise does nothing; main thread only. The
// console registers most of them at start-up (BuildCommandTable); Ls, SetContext, TerminalMode
// and Ombrique are built but not registered.
#include <cstdint>
#include <string>
#include <vector>

namespace orv::commands {

using Arguments = std::vector<std::string>;

void Moons(Arguments& args);
void SetScaleMode(Arguments& args);
void SetPosition(Arguments& args);
void Quit(Arguments& args);
void ConfigList(Arguments& args);
void ConfigWrite(Arguments& args);
void ConfigRead(Arguments& args);
void LsResources(Arguments& args);
void OrvInfo(Arguments& args);
void LoadTexture(Arguments& args);
void Help(Arguments& args);
void Fov(Arguments& args);
void Timescale(Arguments& args);
void SetWindowDimensions(Arguments& args);
void SetWindowTitle(Arguments& args);
void Crash(Arguments& args);
void OverrideFaceCull(Arguments& args);
void DoLighting(Arguments& args);
void Vsync(Arguments& args);
void Fullscreen(Arguments& args);
void ShowDebug(Arguments& args);
void UiScale(Arguments& args);

/// Lists the scenes, the active scene's 3D objects or its canvases ("ls <scene/canvas/obj3d>"),
/// entering the matching context.
void Ls(Arguments& args);
/// Sets the console's current context (the global one without an argument).
void SetContext(Arguments& args);
/// "1"/"on": every frame waits for one line of standard input and runs it; "off" stops. End of
/// input or a read error also stops it.
void TerminalMode(Arguments& args);
/// The hidden dialogue, which ends the program once dismissed.
void Ombrique(Arguments& args);

/// The longest window title setWindowTitle applies now (128, then 255, then 0 for the rest of
/// the run).
uint8_t TitleLengthLimit();
/// Tests only: the title limit as at program start.
void ResetTitleLengthLimitForTests();

}  // namespace orv::commands
