#pragma once
#include <functional>
#include <string>

// The Linux side of the few operating-system services the engine core needs: whether a person
// can be asked anything (display, headless switches), the main window's always-on-top
// attribute (owned by the window layer, reached through hooks), the executable's folder and the
// folder the process was started in.

namespace Platform {

/// Start-up's first platform step. Nothing needs early set-up on Linux.
void EarlyInit();

/// True when no person can answer a window: `CI` is set, `DISPLAY` is unset or empty, or
/// `ORV_HEADLESS` is "1". Read from the environment at every call.
bool IsHeadless();

/// True on the thread that may open system windows: the main thread, or any thread before the
/// main thread is registered (start-up runs single-threaded until then).
bool IsWindowThread();

/// Reads and writes the main window's always-on-top ("floating") attribute. Installed by the
/// window layer once the main window exists; empty functions mean there is no main window.
struct FloatingHooks {
    std::function<bool()> isFloating;          ///< whether the main window stays on top
    std::function<void(bool)> setFloating;     ///< sets that attribute
};

/// Installs (or, with empty functions, removes) the main window's floating hooks.
void SetFloatingHooks(FloatingHooks hooks);

/// Clears the main window's floating attribute for its lifetime and restores it afterwards, so
/// a system window opened meanwhile is not hidden behind the engine.
class FloatingSuspension {
public:
    FloatingSuspension();
    ~FloatingSuspension();
    FloatingSuspension(const FloatingSuspension&) = delete;
    FloatingSuspension& operator=(const FloatingSuspension&) = delete;

private:
    bool restore = false;  // the attribute was set and has been cleared
};

/// Absolute folder of the running executable (from /proc/self/exe), without a trailing slash;
/// empty when the system cannot tell.
std::string ExecutableFolder();

/// Records the working folder as the launch folder, the first time only: start-up calls it just
/// before it makes the executable's folder the working folder, so paths a user typed relative
/// to their shell's folder can still be found.
void KeepLaunchFolder();

/// Replaces the recorded launch folder; an empty text forgets it. For tests.
void SetLaunchFolder(std::string folder);

/// The folder the process was started in, as KeepLaunchFolder recorded it; the current working
/// folder when none was recorded (a program or test that never starts the engine). Empty only
/// when the system cannot tell the working folder either.
std::string LaunchFolder();

}  // namespace Platform
