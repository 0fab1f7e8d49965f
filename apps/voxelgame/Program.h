#pragma once
// How bin/voxelgame runs the game: its start information and its callbacks, with the headless
// ending (no one can close a window nobody sees). Tests run the game through the same calls.
//
//     OrvEngineStartInfo info = dravmoor::ProgramStartInfo();
//     dravmoor::RegisterProgramCallbacks(headless);
//     return EngineMain::RunProgram(info);
#include <cstdint>
#include <vector>

#include "runtime/EngineMain.h"

namespace dravmoor {

/// Frames a headless run shows once the world is meshed, and the most frames it runs at all.
constexpr int kHeadlessFramesAfterMeshing = 30;
constexpr int kHeadlessFrameLimit = 3000;

/// The voxel game's engine start: window title "Dravmoor", splash style 3, lighting on, no
/// physics, resources from the pack.
OrvEngineStartInfo ProgramStartInfo();

/// Whether every generation has finished and the mesh queue is empty.
bool IsWorldMeshed();

/// Where a headless run's last picture goes (window 0, RGBA rows top first). By default it is
/// saved as "voxelgame-screenshot.png" in the folder above the program's.
using PictureSink = void (*)(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height);
extern PictureSink headlessPictureSink;

/// Preload before the splash, then BeforeFirstFrame, FrameUpdate and OnExit. Headless: the
/// run quits kHeadlessFramesAfterMeshing frames after the world is meshed (at the latest on
/// frame kHeadlessFrameLimit), and the last frame goes to headlessPictureSink before OnExit.
/// Call before EngineMain::RunProgram.
void RegisterProgramCallbacks(bool headless);

}  // namespace dravmoor
