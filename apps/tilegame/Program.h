#pragma once
// The tile game as a program: the engine callbacks that start, run and end the game, as
// bin/tilegame installs them, so tests run the game the same way.
//
//     tq::ProgramOptions options;
//     options.headlessFrames = 30;        // quit on its own (nobody can close the window)
//     tq::InstallCallbacks(options);
//     return EngineMain::RunProgram(info);
//
// Threads: main thread only.
namespace tq {

struct ProgramOptions {
    bool picking = false;       ///< mouse picking of tiles ("--picking")
    int headlessFrames = 0;     ///< quit after this many frames; 0 runs until the window closes
    /// Called after every game frame (tests script input and read pictures here); may be null.
    void (*afterFrame)(int frame) = nullptr;
};

/// Before the first frame: Init and Start; every frame: Update (then the options' hooks); at
/// exit: Cleanup. Keeps a copy of `options`.
void InstallCallbacks(const ProgramOptions& options);
/// Options from the command line: "--picking" turns picking on.
ProgramOptions ParseArguments(int argc, char** argv);

}  // namespace tq
