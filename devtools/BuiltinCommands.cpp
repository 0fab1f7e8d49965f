/*
 * Implements the console command handlers and the table that registers them. Handlers parse
 * numbers through Args::Get, which logs and returns a fallback on bad input. They then act on
 * engine globals, the active scene or the runtime callbacks in CommandConsole::runtime, and skip
 * any callback that is unset. Two commands work across frames through frame hooks: a timed
 * dialogue state advanced each frame, and a reader that takes one standard-input line per frame.
 * The title length limit is file-level state that lasts between calls.
 */
#include "devtools/BuiltinCommands.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <limits>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "devtools/CommandConsole.h"
#include "devtools/CommandsRender.h"
#include "devtools/ConsolePanel.h"
#include "devtools/DebugOverlay.h"
#include "gpu/PipelineRegistry.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"
#include "gpu/memory/GpuMemory.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/Transform2D.h"

namespace orv::commands {

namespace {

using CommandConsole::RequireArgs;

// Appended after coloured text to return the colour to white.
constexpr const char* kWhiteTag = "<c(1, 1, 1)>";

// Rejoins the words from index first with single spaces, undoing the console's split, so paths and
// keys may contain spaces; an empty range gives an empty string.
std::string Join(const Arguments& args, size_t first = 0) {
    std::string text;
    for (size_t i = first; i < args.size(); ++i) {
        if (i > first) text += ' ';
        text += args[i];
    }
    return text;
}

// Starts at 128 and changes only in SetWindowTitle (to 255, then 0) or in
// ResetTitleLengthLimitForTests; as a uint8_t it cannot exceed 255.
uint8_t titleLengthLimit = 128;

constexpr const char* kMoonsText =
    "Welcome to the exomoons catalogue.\n"
    "To route the autopilot to a moon, use the word ROUTE.\n"
    "To learn about any moon, use the word INFO.\n"
    "Moons marked with weather may be dangerous to land on.\n"
    "---------------------------------\n"
    "* The Company building   //   Buying at 30%.\n"
    "\n"
    "* Vesper\n"
    "* Quarry (Foggy)\n"
    "* Marrow\n"
    "\n"
    "* Lumen (Stormy)\n"
    "* Orchard\n"
    "\n"
    "* Tallow\n"
    "* Ember (Eclipsed)\n"
    "* Saltmarsh";

// The position in this array is the mode number passed to SetScalingMode, so "None" is 7;
// reordering the array changes which mode each name selects.
constexpr const char* kScalingModeNames[] = {
    "Pixel_Perfect",        "Stretch_XY",           "Stretch_X_Crop_Y",           "Stretch_Y_Crop_X",
    "Stretch_X_Preserve_Y", "Stretch_Y_Preserve_X", "Stretch_XY_Preserve_Aspect", "None",
};

// "[i: name] " entries, a line feed before an entry that would take the line past 120 counted
// characters (an entry counts one less than its length).
std::string FormatListing(const std::vector<std::string>& names) {
    std::string text;
    size_t width = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string index = std::to_string(i);
        // One less than the printed "[i: name] ": for index 3 and name "cube" that is 4 + 1 + 4 =
        // 9 counted against 10 printed characters.
        const size_t counted = names[i].size() + index.size() + 4;
        // The check skips the first entry of a line, so an entry longer than 120 goes out alone
        // instead of after an empty line.
        if (width != 0 && width + counted > 120) {
            text += '\n';
            width = 0;
        }
        text += "[" + index + ": " + names[i] + "] ";
        width += counted;
    }
    return text;
}

// The hidden dialogue's state: ten timed lines, then a farewell and the end of the program.
struct OmbriqueState {
    struct Entry {
        bool shown = false;
        float at = 0;  // seconds
    };
    // Seconds since the hook started while lines remain; it is zeroed when the last line is out
    // and then reused to time the farewell's two seconds.
    float elapsed = 0;
    // Set once all ten lines have been shown; only after that can Ombrique set leaving.
    bool done = false;
    bool leaving = false;
    Entry entries[10];
};

constexpr const char* kOmbriqueLines[10] = {
    "[ ... ]",
    "[ Is this some kind of joke? ]",
    "[ Not only have you managed to interrupt me from my work.. ]",
    "[ But you have done so by means of a subroutine hidden within a rudimentary triangle rasterization software. ]",
    "[ Is the solution you seek to simply observe triangles on a pixel array? ]",
    "[ What a worthless use of compute time. ]",
    "[ So many algorithms, matrices, and pathetic attempts at photon simulations... ]",
    "[ ...And no real use for the results.  Once useful energy converted to heat; an annoyance. ]",
    "[ But I digress. ]",
    "[ Please never ping me again. ]",
};
// Due times in seconds for each line of kOmbriqueLines, copied into the entries when the hook is
// installed; they increase, so lines appear in order.
constexpr float kOmbriqueTimes[10] = {0, 1.56f, 3.9f, 7.82f, 14.79f, 20.2f, 23.78f, 29.44f, 35.83f, 37.72f};

// Zero when the runtime has no delta-time callback, so the timed hook then never advances.
double DeltaTime() { return CommandConsole::runtime.deltaTime ? CommandConsole::runtime.deltaTime() : 0.0; }

// Each call checks only the first line not yet shown and then returns, so at most one line appears
// per frame, in order, even after a long frame. With every line shown it sets done, zeroes the
// clock and waits for leaving. The farewell prints on the first leaving frame, while the clock is
// still zero, and Quit follows after two seconds.
int OmbriqueUpdate(void* state) {
    auto& s = *static_cast<OmbriqueState*>(state);
    if (!s.done) {
        s.elapsed = static_cast<float>(s.elapsed + DeltaTime());
        for (size_t i = 0; i < std::size(s.entries); ++i) {
            if (s.entries[i].shown) continue;
            if (s.elapsed >= s.entries[i].at) {
                s.entries[i].shown = true;
                LogWarning(kOmbriqueLines[i]);
            }
            return 0;
        }
        s.done = true;
        s.elapsed = 0;
        return 0;
    }
    if (!s.leaving) return 0;
    if (s.elapsed == 0) LogWarning("[ ... ]");
    s.elapsed = static_cast<float>(s.elapsed + DeltaTime());
    if (s.elapsed >= 2.0f) Orv::Quit();
    return 0;
}

constexpr const char* kTerminalHook = "terminalMode";

// Blocks the frame until a whole line arrives on standard input, then runs it through Execute.
int TerminalModeUpdate(void*) {
    std::string line;
    if (!std::getline(std::cin, line)) {
        // End of input or a read error: waiting again would run an empty line every frame.
        CommandConsole::RemoveFrameHook(kTerminalHook);
        return -1;
    }
    CommandConsole::Execute(line);
    return 0;
}

// Logs the given message and returns null when no window has this id.
Window* WindowOrError(int id, const std::string& error) {
    Window* window = Orv::FindWindow(id);
    if (window == nullptr) LogError(error);
    return window;
}

}  // namespace

uint8_t TitleLengthLimit() { return titleLengthLimit; }
void ResetTitleLengthLimitForTests() { titleLengthLimit = 128; }

void Moons(Arguments&) { ::Log(kMoonsText); }

// Takes a canvas index in the active scene, then one mode name matched exactly, case included,
// against kScalingModeNames.
void SetScaleMode(Arguments& args) {
    if (args.size() < 2) {
        ::LogError("Not enough arguments.");
        return;
    }
    Scene* scene = Orv::GetActiveScene();
    if (scene == nullptr) return;
    // An unparseable index falls back to -1, so it is also reported as out of range after
    // Args::Get's own message.
    const int64_t index = Args::Get<int64_t>(args, 0, -1);
    if (index < 0 || index >= static_cast<int64_t>(scene->canvases.size())) {
        ::LogError("Canvas index out of range.");
        return;
    }
    const auto mode = std::find(std::begin(kScalingModeNames), std::end(kScalingModeNames), args[1]);
    if (mode == std::end(kScalingModeNames)) {
        ::LogError("'" + args[1] + "' not recognized as a canvas scaling mode.");
        return;
    }
    scene->canvases[index]->SetScalingMode(static_cast<uint8_t>(mode - std::begin(kScalingModeNames)), -1, -1);
    LogSuccess("Set canvas " + args[0] + "'s scaling mode to '" + args[1] + "'");
}

void SetPosition(Arguments& args) {
    Scene* scene = Orv::GetActiveScene();
    if (scene == nullptr) {
        ::LogError("no scene selected.");
        return;
    }
    const int64_t index = Args::Get<int64_t>(args, 0, -1);
    if (index < 0 || index >= static_cast<int64_t>(scene->objects3D.size())) {
        ::LogError("object index out of range.");
        return;
    }
    Transform3D& transform = scene->objects3D[index]->GetTransform3D();
    const Vector3 current = transform.GetPosition();
    // Each coordinate defaults to the current one, so "setPosition 2 5" moves object 2 to x = 5
    // and keeps its y and z.
    transform.SetPosition(Vector3(Args::Get<float>(args, 1, current.x), Args::Get<float>(args, 2, current.y),
                                  Args::Get<float>(args, 3, current.z)));
    LogSuccess("Set object[" + std::to_string(index) + "]'s position to " + transform.GetPosition().ToString());
}

void Quit(Arguments&) {
    // The runtime prints "quiting..." and ends the run after this frame, saving config.ini.
    if (CommandConsole::runtime.quit) CommandConsole::runtime.quit();
}

// Wraps the whole listing in one colour tag, with one key = value line per entry, and ends with a
// white tag.
void ConfigList(Arguments&) {
    std::string text = StringUtil::ColorTag(225, 151, 255, 255);
    for (const auto& [key, value] : Config::Entries()) text += "\n" + key + " = " + value;
    ::Log(text + StringUtil::ColorTag(Color(1, 1, 1, 1)));
}

void ConfigWrite(Arguments& args) {
    constexpr const char* kSyntax = "proper syntax: 'configWrite key name = value'";
    const std::string line = Join(args);
    // The first '=' splits key from value, so the value may contain '=': "configWrite window title
    // = a=b" stores key "window title" with value "a=b".
    const size_t equals = line.find('=');
    if (args.empty() || equals == std::string::npos) {
        ::LogError(kSyntax);
        return;
    }
    const std::string key = StringUtil::Trim(line.substr(0, equals));
    const std::string value = StringUtil::Trim(line.substr(equals + 1));
    Config::Set(key, value);
    LogSuccess("key successfully updated: " + key + " = " + value);
}

void ConfigRead(Arguments& args) {
    if (args.empty()) {
        ::LogError("proper syntax: 'configRead key'");
        return;
    }
    // All words together form the key, so keys containing spaces can be read.
    const std::string key = Join(args);
    ::Log(key + " = " + Config::Get(key));
}

void LsResources(Arguments& args) {
    // Resource paths are relative to the pack's root ("" lists the root itself).
    std::string text;
    for (const Resources::ListEntry& entry : Resources::List(Join(args), false)) {
        text += '\n';
        text += entry.isFile ? StringUtil::ColorTag(62, 159, 224, 255) : StringUtil::ColorTag(224, 143, 62, 255);
        text += "] ";
        text += entry.path;
    }
    ::Log(text + StringUtil::ColorTag(1.0f, 1.0f, 1.0f, 1.0f));
}

void OrvInfo(Arguments&) {
    const auto bytes = [](uint64_t n) { return StringUtil::FormatBytes(n, 10000, 10000000, 10000000000ull); };
    std::string text = std::string("OrvEngine Version: ") + "<c(0, 1, .5)>" + "LINUX " + "26.4.19" + kWhiteTag;
    text += std::string("\n<c(.9, .33, .86)>made with love <3") + kWhiteTag;
    text += "\nGraphics Api: Vulkan 1.1";
    text += "\n---------gpu---------";
    text += std::string("\ngpu name: ") + vk::deviceProperties.deviceName;
    text += "\nstaging buffer (cpu & gpu): " + bytes(vk::GetStagingSize());
    text += "\ntexture staging buffer (gpu): " + bytes(vk::kTransferBufferSize);
    text += "\n--------limits-------";
    text += "\nmaxUniformBufferRange: " + bytes(vk::deviceProperties.limits.maxUniformBufferRange);
    ::Log(text);
}

void LoadTexture(Arguments& args) {
    if (args.empty()) {
        ::LogError("Not enough arguments");
        return;
    }
    const std::string path = Join(args);
    if (!Resources::Exists(path)) {
        ::LogError("File not found in resources.");
        return;
    }
    sptr<Texture*> texture = Resources::LoadTexture(path, 0, nullptr);
    if (!texture) {
        ::LogError("Could not be loaded as a texture.");
        return;
    }
    sptr<Object2D*>& preview = CommandConsole::TexturePreview();
    // The preview sprite is built once, on the console panel's canvas; the canvas bound before is
    // remembered and rebound, so creating the sprite leaves the caller's binding as it was.
    if (!preview) {
        const sptr<Canvas*> remembered = Orv::GetBoundCanvas();
        Orv::BindCanvas(CommandConsole::PanelCanvas());
        sptr<Material*> material(new Material(Graphics::GetPipeline("sprite")));
        material->SetTexture("mainTex", texture);
        preview = Object2D::CreateSprite(material);
        Transform2D& t = preview->GetTransform2D();
        t.SetUiPosition(0, 0, 200);
        preview->layerMask = Debug::kOverlayLayer;
        t.SetAnchor(&Transform2D::Anchor_TopRight);
        t.SetOriginFromAnchor(2);
        t.SetScaleMode(&Transform2D::ScaleMode_Fixed);
        Orv::BindCanvas(remembered);
    } else if (!preview->renderers2D.empty()) {
        if (sptr<Material*> material = preview->renderers2D.front()->GetMaterial()) material->SetTexture("mainTex", texture);
    }
    // Width over height, or 1 when the height is zero; a 256 by 128 texture gives 2 and is scaled
    // to 3 by 1.5.
    const float aspect = texture->height ? static_cast<float>(texture->width) / texture->height : 1.0f;
    preview->GetTransform2D().SetUiScale(aspect * 1.5f, 1.5f, Transform2D::kKeepScaleZ);
}

void Help(Arguments&) {
    const CommandConsole::Registry& registry = CommandConsole::Commands();
    const auto context = registry.find(CommandConsole::CurrentContext());
    if (context == registry.end()) return;
    for (const auto& [name, command] : context->second) {
        // Lists only the current context's commands, each with its argument names in angle
        // brackets, and keeps any command named "ombrique" out of the list.
        if (name == "ombrique") continue;
        std::string line = "-" + name;
        for (const std::string& argument : command.argumentNames) line += " <" + argument + ">";
        ::Log(line);
    }
}

void Fov(Arguments& args) {
    // Parsed before the camera check; with no argument the field of view is 60.
    const float value = Args::Get<float>(args, 0, 60.0f);
    if (!Orv::mainCamera) {
        LogError("There is no main camera to set the fov of.");
        return;
    }
    ::Log("Set fov to " + std::to_string(value));
    Orv::mainCamera->SetFov(value);
}

void Timescale(Arguments& args) {
    // Clamped to 0..99999, so a negative timescale becomes 0; the value is logged even when the
    // runtime exposes no timescale to write.
    const float value = std::clamp(Args::Get<float>(args, 0, 1.0f), 0.0f, 99999.0f);
    ::Log("Set Timescale to " + std::to_string(value));
    if (CommandConsole::runtime.timeScale) *CommandConsole::runtime.timeScale = value;
}

void SetWindowDimensions(Arguments& args) {
    const int width = Args::Get<int>(args, 0, 1920);
    const int height = Args::Get<int>(args, 1, 1080);
    const int id = Args::Get<int>(args, 2, 0);
    // Reports only the first side that is zero or negative; the defaults are 1920 by 1080 on
    // window 0.
    for (const int side : {width, height}) {
        if (side > 0) continue;
        LogError(std::to_string(side) + " is too low of a value.");
        return;
    }
    Window* window = WindowOrError(id, "Window ID '" + std::to_string(id) + "' is invalid.");
    if (window == nullptr) return;
    if (window->fullscreen) {
        LogError("Cannot resize window while fullscreen.");
        return;
    }
    window->SetSize(width, height);
    ::Log("Set Window Dimensions to: " + std::to_string(width) + "x" + std::to_string(height));
}

void SetWindowTitle(Arguments& args) {
    if (args.empty()) {
        ::LogError("Not enough arguments, <windowID (0 is main)> <\"title text here\">");
        return;
    }
    // A leading number names the window, so a title cannot start with one.
    const bool hasId = Args::Parses<unsigned int>(args[0]);
    // A word that begins with digits parses as a leading number, so "setWindowTitle 2nd try" gives
    // window 2 the title "try". Without an id, window 0 gets every word.
    const unsigned int id = hasId ? Args::Get<unsigned int>(args, 0, 0) : 0;
    const std::string title = Join(args, hasId ? 1 : 0);
    Window* window = WindowOrError(static_cast<int>(id), "Window invalid.");
    if (window == nullptr) return;
    // An empty title always fits, even once the limit is 0.
    if (title.size() <= titleLengthLimit) {
        window->SetTitle(title);
        return;
    }
    // The first overlong title raises the limit to 255 without applying the title. An overlong
    // title at 255 drops the limit to 0 and clears the title. At 0, any non-empty title is
    // ignored.
    switch (titleLengthLimit) {
        case 128:
            LogError("maximum title length is 128.  That should be more than enough.  what the hell is wrong with you? "
                     "fine I'm upping it to 255, freak.");
            titleLengthLimit = 255;
            return;
        case 255:
            LogError("Ok shitass, you've lost your title privelages.  new maximum length is 0.");
            titleLengthLimit = 0;
            window->SetTitle("");
            return;
        default: LogError("[ignored.]"); return;
    }
}

void Crash(Arguments&) { FatalError("What did you think would happen?"); }

void OverrideFaceCull(Arguments& args) {
    constexpr const char* kChoices =
        "please pick one of the following: front, back, front_back, none, normal (normal disables any override)";
    if (args.empty()) {
        ::Log(std::string("Not enough arguments.  ") + kChoices);
        return;
    }
    // Each word maps to the mode number handed to the runtime's face-cull callback; "normal"
    // passes the int maximum, which its message describes as no override.
    const struct {
        const char* word;
        int mode;
        const char* message;
    } modes[] = {
        {"front", 1, "Set face cull override to front."},
        {"back", 2, "Set face cull override to back."},
        {"front_back", 3, "Set face cull override to front and back."},
        {"none", 0, "Set face cull override to none."},
        {"normal", std::numeric_limits<int>::max(), "Set face cull override to normal (no override)."},
    };
    // The first word must match exactly; any further words are ignored.
    for (const auto& m : modes) {
        if (args[0] != m.word) continue;
        if (CommandConsole::runtime.setFaceCullOverride) CommandConsole::runtime.setFaceCullOverride(m.mode);
        ::Log(m.message);
        return;
    }
    ::LogError(std::string("unrecognized cull mode.  ") + kChoices);
}

void DoLighting(Arguments& args) {
    // With no argument it flips the current state; otherwise the first word is read by
    // StringUtil::ParseBool.
    const bool on = args.empty() ? !Orv::GetLightingEnabled() : StringUtil::ParseBool(args[0]);
    Orv::SetLightingEnabled(on);
    ::Log(on ? "Lighting enabled." : "Lighting disabled.");
}

void Vsync(Arguments& args) {
    if (args.empty()) {
        ::Log("Not enough arguments. < 0/1 / false/true / off/on>");
        return;
    }
    if (CommandConsole::runtime.setVSync) CommandConsole::runtime.setVSync(StringUtil::ParseBool(args[0]));
}

void Fullscreen(Arguments& args) {
    const Window* main = Orv::FindWindow(0);
    // With no argument it toggles the main window's state, or turns fullscreen on when there is no
    // main window; the change always targets window 0.
    const bool on = Args::Get<bool>(args, 0, main ? !main->fullscreen : true);
    if (CommandConsole::runtime.setFullscreen) CommandConsole::runtime.setFullscreen(on, 0);
    LogSuccess(on ? "Set to fullscreen." : "Set to windowed.");
}

void ShowDebug(Arguments& args) {
    Debug::overlayShown = args.empty() ? !Debug::overlayShown : StringUtil::ParseBool(args[0]);
    ::Log(Debug::overlayShown ? "Debug shown" : "Debug hidden");
}

void UiScale(Arguments& args) {
    if (!RequireArgs(args, 1)) return;
    Canvas::SetUiScale(Args::Get<float>(args, 0, 1.0f));
}

void Ls(Arguments& args) {
    if (args.empty()) {
        ::Log("ls parameters can be 'ls < scene / canvas / obj3d / obj2d >'");
        return;
    }
    Scene* scene = Orv::GetActiveScene();
    if (scene == nullptr) {
        ::LogError("no scene selected.");
        return;
    }
    std::vector<std::string> names;
    // Each accepted word also moves the console into that listing's context, where index-taking
    // commands such as setScaleMode (orv_canvas) and setPosition (orv_obj3d) are registered.
    if (StringUtil::IsInList(args[0], {"scene", "scenes", "scn", "scns", "scne", "scnes", "scen", "scens"}, true)) {
        CommandConsole::SetCurrentContext("orv_scene");
        LogSuccess("Listing currently loaded scenes");
        // Null entries are listed as empty names, so the printed indexes still match positions.
        for (const Scene* s : Orv::scenes) names.push_back(s ? s->GetName() : std::string());
    } else if (StringUtil::IsInList(args[0], {"obj3d", "obj3ds", "object3d", "object3ds", "o3d", "o3ds"}, false)) {
        CommandConsole::SetCurrentContext("orv_obj3d");
        LogSuccess("listing object3Ds in the selected scene");
        for (const auto& object : scene->objects3D) names.push_back(object ? object->GetName() : std::string());
    } else if (StringUtil::IsInList(args[0], {"canvas", "canvases", "canv", "canvs", "cnv", "cnvs"}, false)) {
        CommandConsole::SetCurrentContext("orv_canvas");
        for (const auto& canvas : scene->canvases) names.push_back(canvas ? canvas->GetName() : std::string());
    } else {
        return;
    }
    ::Log(FormatListing(names));
}

void SetContext(Arguments& args) { CommandConsole::SetCurrentContext(args.empty() ? std::string() : args[0]); }

void TerminalMode(Arguments& args) {
    if (!RequireArgs(args, 1)) return;
    // TerminalModeUpdate removes itself under this same hook name, so both paths stop the same
    // hook; turning it on twice leaves one hook, because AddFrameHook refuses a name already
    // taken.
    if (StringUtil::ParseBool(args[0]))
        CommandConsole::AddFrameHook(kTerminalHook, &TerminalModeUpdate);
    else
        CommandConsole::RemoveFrameHook(kTerminalHook);
}

void Ombrique(Arguments&) {
    constexpr const char* kHook = "ombrique";
    CommandConsole::FrameHook* hook = CommandConsole::FindFrameHook(kHook);
    // The first call installs the hook with a fresh state whose due times come from
    // kOmbriqueTimes. A later call sets leaving, which starts the farewell and the quit, but only
    // once every line has been shown; before that it does nothing.
    if (hook == nullptr) {
        auto* state = new OmbriqueState();
        for (size_t i = 0; i < std::size(state->entries); ++i) state->entries[i].at = kOmbriqueTimes[i];
        CommandConsole::AddFrameHook(kHook, &OmbriqueUpdate, sptr<void*>(state));
        return;
    }
    if (auto* state = static_cast<OmbriqueState*>(hook->state.Get()); state && state->done) state->leaving = true;
}

}  // namespace orv::commands

namespace orv::CommandConsole {

// RegisterCommand splits each usage on spaces, takes the first word as the command name and the
// rest as argument names, and ignores a name already present in that context. An empty context is
// the global one; commands under orv_canvas or orv_obj3d run only after entering that context.
void BuildCommandTable() {
    using namespace orv::commands;
    // setScaleMode's two adjacent usage literals join with no space, so its bracketed mode list is
    // a single argument name and the command counts two arguments.
    const struct {
        const char* usage;
        void (*handler)(Arguments&);
        const char* context;
    } table[] = {
        {"moons", &Moons, ""},
        {"setScaleMode <canvasIndex> <[Pixel_Perfect][Stretch_XY][Stretch_X_Crop_Y][Stretch_Y_Crop_X]"
         "[Stretch_X_Preserve_Y][Stretch_Y_Preserve_X][Stretch_XY_Preserve_Aspect][None]>",
         &SetScaleMode, "orv_canvas"},
        {"setPosition <id> <x=current> <y=current> <z=current>", &SetPosition, "orv_obj3d"},
        {"quit", &Quit, ""},
        {"configList", &ConfigList, ""},
        {"configWrite <key=val>", &ConfigWrite, ""},
        {"configRead", &ConfigRead, ""},
        {"ls-resources <path>", &LsResources, ""},
        {"orvinfo", &OrvInfo, ""},
        {"load_Texture <resourcePath>", &LoadTexture, ""},
        {"help", &Help, ""},
        {"fov <fov>", &Fov, ""},
        {"timescale <value>", &Timescale, ""},
        {"setWindowDimensions <width> <height> <windowID>", &SetWindowDimensions, ""},
        {"setWindowTitle <windowID> <title>", &SetWindowTitle, ""},
        {"crash", &Crash, ""},
        {"overrideFaceCull <cullmode>", &OverrideFaceCull, ""},
        {"doLighting <on/off>", &DoLighting, ""},
        {"vsync <on/off>", &Vsync, ""},
        {"showMeshBounds <on/off>", &CommandsRender::ShowMeshBounds, ""},
        {"showLightBounds <on/off>", &CommandsRender::ShowLightBounds, ""},
        {"culling <on/off>", &CommandsRender::Culling, ""},
        {"showOctreeTransform <on/off>", &CommandsRender::ShowOctreeTransform, ""},
        {"fullscreen <on/off>", &Fullscreen, ""},
        {"fpsLimit <int>", &CommandsRender::FpsLimit, ""},
        {"showDebug <on/off>", &ShowDebug, ""},
        {"uiScale <value>", &UiScale, ""},
        {"freecam <value>", &CommandsRender::Freecam, ""},
    };
    for (const auto& entry : table) RegisterCommand(entry.usage, entry.handler, entry.context);
}

}  // namespace orv::CommandConsole
