#pragma once
// The in-game developer console: a registry of named commands grouped into contexts, the line
// runner, the command and print histories, and the named per-frame hooks through which commands
// install behaviour that runs every frame. The panel that shows it (Init, Update, SetOpen) draws
// on the debug tools' overlay camera. Everything here is main thread only.
//
// The print history and AppendLog live in core/Log.h (every print reaches them); this header
// reopens the same namespace.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Sptr.h"
#include "core/Vector2.h"

namespace orv::CommandConsole {

/// A command handler: receives the words typed after the command's name (it may change them).
using Handler = std::function<void(std::vector<std::string>& args)>;

/// One registered command.
struct Command {
    Handler handler;                        ///< may be empty: the command then does nothing
    std::vector<std::string> argumentNames; ///< usage tokens after the name, first and last character cut
    uint8_t argumentCount = 0;              ///< number of argument names (8 bits, as registered)

    /// Drops the argument names (the registry owns them).
    void FreeArgumentNames();
};

/// Commands by name, ordered byte-wise.
using CommandMap = std::map<std::string, Command>;
/// Contexts by name ("" is the global context), ordered byte-wise.
using Registry = std::map<std::string, CommandMap>;

/// A hook body: gets the hook's state object (null when it has none); the result is ignored.
using HookBody = std::function<int(void* state)>;

/// One per-frame hook.
struct FrameHook {
    std::string name;     ///< unique among the hooks
    HookBody body;        ///< never empty
    sptr<void*> state;    ///< owned: removing the hook releases it, destroying the state object
};

/// Seams to the runtime above the debug tools; the engine fills them before Init. A null entry
/// gives the neutral answer (no key, no movement, zero time) or does nothing.
struct RuntimeServices {
    /// Key (engine index) went down this frame on the window, ignoring the console's capture.
    bool (*keyDownRaw)(int key, int window) = nullptr;
    /// Key held on the window (reads nothing while the console captures input).
    bool (*key)(int key, int window) = nullptr;
    /// Mouse button held on the window (reads nothing while captured).
    bool (*mouseButton)(int button, int window) = nullptr;
    /// Cursor movement of the main window this frame, pixels, y up.
    Vector2 (*mouseDelta)() = nullptr;
    /// Wheel offset of the window this frame.
    float (*scroll)(int window) = nullptr;
    /// Applies the window's typed text of this frame to `text` (backspace removes), ignoring capture.
    void (*applyTypedTextRaw)(std::string& text, int window) = nullptr;
    /// Sets the main window's cursor mode: locked (hidden, for mouse look) or normal. The
    /// window's cursor-free flag is left alone, so closing the console can restore it.
    void (*setCursorLocked)(bool locked) = nullptr;
    /// This frame's scaled delta time, seconds.
    double (*deltaTime)() = nullptr;
    /// The engine's time scale and frame interval (seconds), written by commands.
    float* timeScale = nullptr;
    double* frameInterval = nullptr;
    /// Present mode switch (prints its own line), fullscreen switch of a window, face-cull
    /// override (VkCullModeFlags, or the largest int for none).
    void (*setVSync)(bool on) = nullptr;
    void (*setFullscreen)(bool on, int window) = nullptr;
    void (*setFaceCullOverride)(int mode) = nullptr;
    /// Ends the run normally after this frame (shutdown, config.ini save, exit code 0).
    void (*quit)() = nullptr;
};
/// The runtime's services; see RuntimeServices.
inline RuntimeServices runtime{};

/// Engine key indices the console reads.
inline constexpr int kToggleKey = 30;  ///< grave accent
inline constexpr int kEnterKey = 46;
inline constexpr int kUpKey = 73;
inline constexpr int kDownKey = 74;
/// Capacity of the command history (the print history has the same).
inline constexpr uint32_t kHistoryCapacity = 128;

// ---- Start-up, frame, shutdown (the panel) --------------------------------------------------

/// Builds the panel (hidden) on the debug tools' overlay camera and registers the built-in
/// commands. Needs orv::Debug::Init first.
void Init();
/// The per-frame step: toggle key, capture flags, typing, history, Enter, prompt and log
/// texts, then every frame hook.
void Update();
/// Releases the panel, the texture preview, the registry and every frame hook (their state
/// objects are destroyed now, while the engine still runs). The console is unused afterwards.
void Shutdown();
/// Shows or hides the panel, sets the main window's capture flag, stops history browsing and
/// frees (open) or locks (closed, unless the cursor is free) the cursor; the debug overlay is
/// hidden while open.
void SetOpen(bool open);
/// Whether the panel is open.
bool IsOpen();
/// The toggle key no longer opens or closes the console; the panel keeps its state.
void Disable();
/// Whether the toggle key works (true at program start).
bool IsEnabled();

// ---- Commands -------------------------------------------------------------------------------

/// Registers a command from its usage text ("name <arg1> <arg2>") in `context` ("" = global).
/// The first registration of a name in a context wins; an empty usage registers nothing.
void AddCommand(const std::string& usage, Handler handler, const std::string& context = "");
/// The registration rule shared by AddCommand and the built-in table.
void RegisterCommand(const std::string& usage, Handler handler, const std::string& context);
/// Runs one input line in the current context ("exit" returns to the global context; a bare
/// "help" is looked up in the global context). Unknown contexts and commands print an error.
void Execute(const std::string& line);
/// True when `args` holds at least n entries; otherwise prints
/// "Not enough arguments, <n> expected." at error level and returns false.
bool RequireArgs(const std::vector<std::string>& args, int n);
/// Splits a usage text or an input line at every space: two spaces give an empty token, a
/// leading space an empty first token, a trailing space no token; "" gives no token.
std::vector<std::string> Tokenize(const std::string& text);
/// The registry (read-only view, for help and tests).
const Registry& Commands();
/// The context in which lines are looked up ("" = global) and its setter.
const std::string& CurrentContext();
void SetCurrentContext(const std::string& context);

// ---- Input line and command history ---------------------------------------------------------

/// The text being typed.
std::string& InputLine();
/// Lines entered with Enter, oldest first (128).
RingBuffer<std::string>& CommandHistory();
/// Position while browsing the command history; -1 when not browsing (0 = newest entry).
int HistoryIndex();
/// One frame of history browsing: up steps to an older entry, down to a newer one (or the
/// empty line); when either moved, the input line is reloaded.
void BrowseHistory(bool up, bool down);
/// Enter: echoes "> " + the input line into the print history, runs it, records it in the
/// command history (empty lines and repeats too), clears it and stops browsing.
void SubmitInputLine();

// ---- Frame hooks ----------------------------------------------------------------------------

/// Appends a hook, owning `state` (may be empty). When a hook of that name exists nothing is
/// added, the body and state are dropped and null is returned. The pointer stays valid until
/// the hook list next changes.
FrameHook* AddFrameHook(const std::string& name, HookBody body, sptr<void*> state = {});
/// Removes the first hook of that name (its state object is destroyed once no running body
/// uses it); nothing when there is none.
void RemoveFrameHook(const std::string& name);
/// The first hook of that name, or null.
FrameHook* FindFrameHook(const std::string& name);
/// Runs every hook present now once, in order; a hook removed by an earlier body is skipped,
/// hooks added meanwhile run from the next frame.
void RunFrameHooks();
/// Number of installed hooks.
size_t FrameHookCount();
/// Removes every hook, destroying their state objects.
void RemoveAllFrameHooks();

/// Tests only: the console as at program start (registry, hooks, histories, input line,
/// context, enabled and open flags; the panel's handles are not touched).
void ResetForTests();

}  // namespace orv::CommandConsole

namespace orv::commands {

/// Typed reading of command arguments.
struct Args {
    /// args[index] read as T by formatted stream input (leading blanks skipped, the longest
    /// prefix forming a T read, the rest ignored); `fallback` without a message when index is
    /// past the end; `fallback` after "parameter '<text>' not recognized as a valid <type>."
    /// when the text does not read as a T (no number, out of range, a '-' before an unsigned
    /// value, a bool other than 0 or 1). T: int64_t, int, unsigned int, float, double, bool.
    template <class T>
    static T Get(const std::vector<std::string>& args, uint8_t index, T fallback);
    /// Whether `text` reads as a T without a message.
    template <class T>
    static bool Parses(const std::string& text);
};

extern template int64_t Args::Get<int64_t>(const std::vector<std::string>&, uint8_t, int64_t);
extern template int Args::Get<int>(const std::vector<std::string>&, uint8_t, int);
extern template unsigned int Args::Get<unsigned int>(const std::vector<std::string>&, uint8_t, unsigned int);
extern template float Args::Get<float>(const std::vector<std::string>&, uint8_t, float);
extern template double Args::Get<double>(const std::vector<std::string>&, uint8_t, double);
extern template bool Args::Get<bool>(const std::vector<std::string>&, uint8_t, bool);
extern template bool Args::Parses<unsigned int>(const std::string&);

}  // namespace orv::commands
