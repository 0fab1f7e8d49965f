#pragma once
// The engine run: the guarded entry, ordered start-up, and the ways a run ends.
#include <cstdint>
#include <string>

struct GLFWwindow;

/// What the program's entry asks of the engine. Passed to EngineMain::Start.
struct OrvEngineStartInfo {
    uint8_t splashStyle = 3;           ///< 0 no splash, 1..4 splash styles; config `splashScreen` may replace it
    std::string appName = "OrvApp";    ///< the main window's title
    bool physics = false;              ///< create the physics facade at start-up
    bool lightingEnabled = true;       ///< false: this engine instance has no lighting engine
    bool resourceOverride = false;     ///< read loose files before the resource pack
};

namespace Orv {

/// The program's arguments as the entry received them (the application reads its command line
/// here).
extern int argc;
extern char** argv;
/// The main window's GLFW handle once it exists: the owner of native dialogs.
extern GLFWwindow* mainGlfwWindow;
/// Set while the splash plays; shutdown then skips the application's exit callback.
extern bool splashRunning;

}  // namespace Orv

namespace EngineMain {

/// Runs Start inside the guard: a normal return sets the terminated state and returns Start's
/// result. Any escaping exception (standard or not) writes "Crash Log.txt" with its text
/// ("unknown exception" for non-standard ones) and ends the process with exit code 1.
int GuardedStart(OrvEngineStartInfo& info);

/// The program's run as its entry makes it: GuardedStart, then the exit code: 0 after a normal
/// end, 1 when start-up got no main window (a crash exits with 1 inside GuardedStart).
int RunProgram(OrvEngineStartInfo& info);

/// The whole engine run: start-up in its fixed order (with checkpoints), the application's
/// before-first-frame callback, the main loop, shutdown and a config.ini save when a setting
/// changed. Returns 0 after a normal end, -1 when the main window has no GLFW handle. A null
/// `info` means every field takes its default.
int Start(const OrvEngineStartInfo* info);

/// The working copy of the start information that start-up steps read (defaults before Start).
const OrvEngineStartInfo& StartInfo();

/// Makes the folder that holds the executable the working folder, after keeping the folder the
/// process was started in (Platform::LaunchFolder). A failure to change it throws
/// std::filesystem::filesystem_error.
void SetWorkingDirectory();

/// Takes the engine down in its fixed order (application exit callback first, "Bye! <3" last).
/// Called once per run.
void Shutdown();

/// The end after the main window was closed: shutdown, config.ini save when a setting changed,
/// the terminated state, then the process exits with code 0. Runs after the event poll that
/// delivered the close, never inside it.
[[noreturn]] void ExitAfterMainWindowClosed();

/// The console's quit: prints "quiting..." and asks the main loop to end after this frame, so
/// the run ends through the normal end of start-up (shutdown, config.ini save, exit code 0).
void ConsoleQuit();

}  // namespace EngineMain
