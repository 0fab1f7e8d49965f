// The console's built-in commands on lavapipe, over the debug tools' overlay and a known main
// camera: every registered command and the four unregistered handlers typed as console lines,
// with their effect or their printed lines; the light-bounds spheres; the panel darkening the
// picture while open. The runtime's services are scripted fakes. The fixture fails a test on any
// validation error.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "devtools/BuiltinCommands.h"
#include "devtools/CommandConsole.h"
#include "devtools/CommandsRender.h"
#include "devtools/ConsolePanel.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "gpu/Window.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/VkRender.h"
#include "resources/Resources.h"
#include "scene/Canvas.h"
#include "scene/Light.h"
#include "scene/Object2D.h"
#include "tests/core/TempFolder.h"
#include "tests/devtools/DebugToolsGpuFixture.h"
#include "tests/render/FrameGpuFixture.h"

namespace {

namespace Console = orv::CommandConsole;
using orv::Color;
using orv::Vector3;
using Strings = std::vector<std::string>;

// What the scripted runtime received.
struct Fakes {
    // The scripted runtime's state. Each field starts at a value the rows can detect a change
    // from. timeScale and frameInterval are written through pointers; the others are set by the
    // callbacks installed in InstallFakes.
    float timeScale = 1.0f;
    // fpsLimit stores 1/cap here: 3000 gives 1/3000, and a cap of 0 or below gives 1e-6, shown as
    // 1000000.
    double frameInterval = 1.0 / 1500.0;
    // Left empty until setVSync is called, so a row can prove the call never happened.
    std::optional<bool> vsync;
    // Each call is recorded as "on,window", e.g. "1,0" for fullscreen on window 0.
    Strings fullscreen;  // "on,window" per call
    // -7 is a value no command writes, so a row can prove an unrecognized mode left the override
    // alone. front_back writes 3 and normal writes INT_MAX.
    int faceCull = -7;
    int quits = 0;
    // Returned as the frame time to hooks. Two hook runs make 0.5 s for the ombrique row.
    double deltaTime = 0.25;
};
// Kept global so the capture-free lambdas in InstallFakes can reach it.
Fakes fakes;

// Both the record and the console's runtime services are reset before wiring, so no pointer or
// callback from an earlier test remains.
void InstallFakes() {
    fakes = {};
    Console::RuntimeServices& s = Console::runtime;
    s = {};
    s.timeScale = &fakes.timeScale;
    s.frameInterval = &fakes.frameInterval;
    s.setVSync = [](bool on) { fakes.vsync = on; };
    s.setFullscreen = [](bool on, int window) { fakes.fullscreen.push_back(std::to_string(on) + "," + std::to_string(window)); };
    s.setFaceCullOverride = [](int mode) { fakes.faceCull = mode; };
    s.quit = [] { ++fakes.quits; };
    s.deltaTime = [] { return fakes.deltaTime; };
}

// A leveled message as the console stores it: the level's colour tag, the text, then a white tag.
std::string Tagged(int level, const std::string& text) {
    return orv::PrintLevelConsoleTag(level) + text + "<c(1, 1, 1)>";
}
std::string E(const std::string& text) { return Tagged(PrintLevel_Error, text); }
std::string S(const std::string& text) { return Tagged(PrintLevel_Success, text); }
std::string W(const std::string& text) { return Tagged(PrintLevel_Warning, text); }

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class BuiltinCommandsGpuTest : public devtoolstest::DebugToolsGpuFixture {
protected:
    // The console is reset before Init. The title-length limit is reset too, because the
    // setWindowTitle rows raise it and then lower it. lightingAvailable is set so doLighting can
    // turn lighting back on.
    void SetUp() override {
        FrameGpuFixture::SetUp();
        Config::ResetForTests();
        StartDebugTools(Color(0.8f, 0.8f, 0.8f, 1));
        InstallFakes();
        Console::ResetForTests();
        orv::commands::ResetTitleLengthLimitForTests();
        Console::Init();
        Orv::lightingAvailable = true;
    }
    // The device is waited on before the console shuts down. Every global the rows change is then
    // restored: runtime services, UI scale, culling, the overlay flag and config.
    void TearDown() override {
        vkDeviceWaitIdle(vk::device);
        Console::Shutdown();
        Console::ResetForTests();
        Console::runtime = {};
        StopDebugTools();
        orv::Canvas::SetUiScale(1.0f);
        VkRender::cullingEnabled = true;
        orv::Debug::overlayShown = true;
        Config::ResetForTests();
        FrameGpuFixture::TearDown();
    }

    /// Types `line` into the console and presses Enter; returns what it printed after the echo.
    static Strings Enter(const std::string& line) {
        // Clearing the log first leaves only this line's output in the history. The first entry
        // must be the "> line" echo, which is checked and then dropped.
        orv::ResetLogForTests();
        Console::InputLine() = line;
        Console::SubmitInputLine();
        const auto& printed = Console::PrintHistory();
        Strings lines;
        for (uint32_t i = 0; i < printed.Count(); ++i) lines.push_back(printed.At(i));
        EXPECT_FALSE(lines.empty());
        // Returning here keeps front() from being read on an empty vector after the failed
        // expectation.
        if (lines.empty()) return lines;
        EXPECT_EQ(lines.front(), "> " + line);
        lines.erase(lines.begin());
        return lines;
    }

    /// One engine frame with the overlay and the console, read back.
    std::vector<uint8_t> Frame(const std::string& name) {
        // Last frame's debug drawing is cleared before the console updates and submits. Then the
        // overlay and every scene update, and the frame is drawn and read back.
        orv::Debug::ClearDraw();
        Console::Update();
        orv::Debug::SubmitDraw();
        orv::Debug::Update();
        for (orv::Scene* each : Orv::scenes) each->Update();
        return DrawEngineFrame(name);
    }

    orv::test::TempFolder temp{true};
};

// A row: the context the line runs in, the line, the exact lines it prints (when given), and
// what else it must have done.
struct Row {
    // An empty context selects the global commands. With printed unset, only check looks at the
    // output.
    std::string context;
    std::string line;
    std::optional<Strings> printed;
    std::function<void(const Strings&)> check;
};

// The rows run in order and share state. configRead sees configWrite's value, the second
// load_Texture reuses the first preview object, the freecam rows depend on each other, and the
// title rows step the length limit.
TEST_F(BuiltinCommandsGpuTest, EveryCommandRunsWithItsEffectOrMessage) {
    orv::Window& window = *Graphics::mainWindow;
    // 129 characters exceed the first limit of 128, and 256 exceed the raised limit of 255. The
    // same 129-character title is refused once and accepted on the next try.
    const std::string long129(129, 't'), long256(256, 'u');
    const std::string chooseCull =
        "please pick one of the following: front, back, front_back, none, normal (normal disables any override)";
    orv::Object2D* firstPreview = nullptr;
    orv::Texture* firstPreviewTexture = nullptr;
    std::string rootListing;  // what "ls-resources" printed
    // Returns the texture bound as "mainTex" on the preview's first 2D renderer. This tells a
    // reload of the texture apart from a new preview object.
    const auto previewTexture = [] {
        orv::sptr<orv::Object2D*> preview = Console::TexturePreview();
        return preview->renderers2D.front()->GetMaterial()->GetTexture("mainTex").Get();
    };
    // The unregistered handlers, reachable in a context of their own.
    Console::AddCommand("ls <what>", &orv::commands::Ls, "t");
    Console::AddCommand("setContext <name>", &orv::commands::SetContext, "t");
    Console::AddCommand("terminalMode <on/off>", &orv::commands::TerminalMode, "t");
    Console::AddCommand("ombrique", &orv::commands::Ombrique, "t");
    // Feeds the single line that the terminalMode row reads through std::cin.
    std::istringstream terminalInput("timescale 3\n");

    // Numeric arguments that fail to parse print a parse error and then fall back: timescale to 1,
    // fpsLimit to a cap of 1500. timescale is clamped, so 100000 gives 99999 and -1 gives 0. fov
    // with no argument gives 60.
    const Row rows[] = {
        {"", "moons", std::nullopt,
         [](const Strings& p) {
             // moons prints one entry of 17 lines (16 newlines). It starts with the greeting and
             // contains a rule of 33 dashes.
             ASSERT_EQ(p.size(), 1u);
             EXPECT_EQ(p[0].rfind("Welcome to the exomoons catalogue.\n", 0), 0u);
             EXPECT_EQ(std::count(p[0].begin(), p[0].end(), '\n'), 16);
             EXPECT_TRUE(Has(p[0], "\n" + std::string(33, '-') + "\n"));
         }},
        {"orv_canvas", "setScaleMode 99 Stretch_XY", Strings{E("Canvas index out of range.")}, {}},
        {"orv_canvas", "setScaleMode 0", Strings{E("Not enough arguments.")}, {}},
        {"orv_canvas", "setScaleMode 0 Bogus", Strings{E("'Bogus' not recognized as a canvas scaling mode.")}, {}},
        {"orv_canvas", "setScaleMode 0 None", Strings{S("Set canvas 0's scaling mode to 'None'")},
         [](const Strings&) {
             // The 'None' scaling mode name is stored as value 7 of the enum.
             EXPECT_EQ(Orv::GetActiveScene()->canvases[0]->GetScalingMode(), orv::CanvasScalingMode(7));
         }},
        {"orv_obj3d", "setPosition 5", Strings{E("object index out of range.")}, {}},
        {"", "setScaleMode 0 None", Strings{E("Command 'setScaleMode' not found.")}, {}},
        {"", "quit", Strings{}, [](const Strings&) { EXPECT_EQ(fakes.quits, 1); }},
        {"", "configWrite a = b c", Strings{S("key successfully updated: a = b c")},
         [](const Strings&) { EXPECT_EQ(Config::Get("a"), "b c"); }},
        {"", "configWrite a", Strings{E("proper syntax: 'configWrite key name = value'")}, {}},
        {"", "configRead a", Strings{"a = b c"}, {}},
        {"", "configRead not set", Strings{"not set = null"}, {}},
        {"", "configRead", Strings{E("proper syntax: 'configRead key'")}, {}},
        {"", "configList", std::nullopt,
         [](const Strings& p) {
             ASSERT_EQ(p.size(), 1u);
             // configList prints one entry that starts with its colour tag and lists each key as
             // "key = value".
             EXPECT_EQ(p[0].rfind(orv::StringUtil::ColorTag(225, 151, 255, 255), 0), 0u);
             EXPECT_TRUE(Has(p[0], "\na = b c"));
         }},
        {"", "ls-resources", std::nullopt,
         [&](const Strings& p) {
             // Folder entries use a different colour tag from file entries (compare the cursors
             // row). The root listing is kept so the "/" row can compare against it.
             ASSERT_EQ(p.size(), 1u);
             const std::string folderLine =
                 std::string("\n").append(orv::StringUtil::ColorTag(224, 143, 62, 255)).append("] .engine");
             EXPECT_TRUE(Has(p[0], folderLine)) << p[0];
             rootListing = p[0];
         }},
        // A lone separator names the root too: the same listing, and no error.
        {"", "ls-resources /", std::nullopt, [&](const Strings& p) { EXPECT_EQ(p, Strings{rootListing}); }},
        {"", "ls-resources .engine/cursors", std::nullopt,
         [](const Strings& p) {
             ASSERT_EQ(p.size(), 1u);
             EXPECT_TRUE(Has(p[0], orv::StringUtil::ColorTag(62, 159, 224, 255) + "] .engine/cursors/orv_cursor.png"))
                 << p[0];
         }},
        {"", "ls-resources no such folder", Strings{orv::StringUtil::ColorTag(1.0f, 1.0f, 1.0f, 1.0f)}, {}},
        {"", "orvinfo", std::nullopt,
         [](const Strings& p) {
             ASSERT_EQ(p.size(), 1u);
             EXPECT_EQ(p[0].rfind("OrvEngine Version: <c(0, 1, .5)>LINUX 26.4.19<c(1, 1, 1)>", 0), 0u);
             EXPECT_TRUE(Has(p[0], "\nGraphics Api: Vulkan 1.1\n---------gpu---------\ngpu name: llvmpipe"));
             EXPECT_TRUE(Has(p[0], "\nmaxUniformBufferRange: "));
         }},
        {"", "load_Texture", Strings{E("Not enough arguments")}, {}},
        {"", "load_Texture missing.png", Strings{E("File not found in resources.")}, {}},
        {"", "load_Texture .engine/Zedevar.ttf", std::nullopt,
         [](const Strings& p) {
             // The font file is found but cannot be decoded as a texture. The last line is the
             // error and no preview object is created.
             ASSERT_FALSE(p.empty());
             EXPECT_EQ(p.back(), E("Could not be loaded as a texture."));
             EXPECT_FALSE(Console::TexturePreview());
         }},
        {"", "load_Texture .engine/cursors/orv_cursor.png", Strings{},
         [&](const Strings&) {
             // The first successful load creates the preview object at a UI scale of 1.5 in y. The
             // object and its texture are recorded for the next row.
             ASSERT_TRUE(Console::TexturePreview());
             firstPreview = Console::TexturePreview().Get();
             firstPreviewTexture = previewTexture();
             EXPECT_FLOAT_EQ(firstPreview->GetTransform2D().GetUiScale().y, 1.5f);
         }},
        {"", "load_Texture .engine/Splash Screen/orv.png", Strings{},
         [&](const Strings&) {
             // A second load keeps the same preview object and only swaps its texture.
             EXPECT_EQ(Console::TexturePreview().Get(), firstPreview);
             EXPECT_NE(previewTexture(), firstPreviewTexture);
         }},
        {"", "help", std::nullopt,
         [](const Strings& p) {
             // help prints one line per global command, in sorted order. at() returns p.size()
             // when a line is missing, so a result below 26 proves the line is present.
             const auto at = [&](const std::string& line) { return std::find(p.begin(), p.end(), line) - p.begin(); };
             EXPECT_EQ(p.size(), 26u);  // the global commands
             EXPECT_LT(at("-configList"), at("-crash"));
             EXPECT_LT(at("-load_Texture <resourcePath>"), at("-ls-resources <path>"));
             EXPECT_LT(at("-setWindowDimensions <width> <height> <windowID>"), size_t(26));
             EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
         }},
        {"", "fov 75", Strings{"Set fov to 75.000000"}, [&](const Strings&) { EXPECT_EQ(camera->GetFov(), 75.0f); }},
        {"", "fov", Strings{"Set fov to 60.000000"}, {}},
        {"", "timescale 100000", Strings{"Set Timescale to 99999.000000"},
         [](const Strings&) { EXPECT_EQ(fakes.timeScale, 99999.0f); }},
        {"", "timescale -1", Strings{"Set Timescale to 0.000000"}, {}},
        {"", "timescale fast", Strings{E("parameter 'fast' not recognized as a valid float."), "Set Timescale to 1.000000"},
         [](const Strings&) { EXPECT_EQ(fakes.timeScale, 1.0f); }},
        {"", "setWindowDimensions 0 600", Strings{E("0 is too low of a value.")}, {}},
        {"", "setWindowDimensions 300 -2", Strings{E("-2 is too low of a value.")}, {}},
        {"", "setWindowDimensions 300 200 7", Strings{E("Window ID '7' is invalid.")}, {}},
        {"", "setWindowTitle", Strings{E("Not enough arguments, <windowID (0 is main)> <\"title text here\">")}, {}},
        {"", "setWindowTitle 0", Strings{}, [&](const Strings&) { EXPECT_EQ(window.GetTitle(), ""); }},
        {"", "setWindowTitle hello world", Strings{}, [&](const Strings&) { EXPECT_EQ(window.GetTitle(), "hello world"); }},
        {"", "setWindowTitle 3 x", Strings{E("Window invalid.")}, {}},
        {"", "setWindowTitle " + long129,
         Strings{E("maximum title length is 128.  That should be more than enough.  what the hell is wrong with you? "
                   "fine I'm upping it to 255, freak.")},
         [&](const Strings&) { EXPECT_EQ(window.GetTitle(), "hello world"); }},
        {"", "setWindowTitle " + long129, Strings{}, [&](const Strings&) { EXPECT_EQ(window.GetTitle(), long129); }},
        {"", "setWindowTitle " + long256,
         Strings{E("Ok shitass, you've lost your title privelages.  new maximum length is 0.")},
         [&](const Strings&) { EXPECT_EQ(window.GetTitle(), ""); }},
        {"", "setWindowTitle x", Strings{E("[ignored.]")}, {}},
        {"", "overrideFaceCull", Strings{"Not enough arguments.  " + chooseCull}, {}},
        {"", "overrideFaceCull Front", Strings{E("unrecognized cull mode.  " + chooseCull)},
         [](const Strings&) { EXPECT_EQ(fakes.faceCull, -7); }},
        {"", "overrideFaceCull front_back", Strings{"Set face cull override to front and back."},
         [](const Strings&) { EXPECT_EQ(fakes.faceCull, 3); }},
        {"", "overrideFaceCull normal", Strings{"Set face cull override to normal (no override)."},
         [](const Strings&) { EXPECT_EQ(fakes.faceCull, INT_MAX); }},
        {"", "doLighting off", Strings{"Lighting disabled."}, [](const Strings&) { EXPECT_FALSE(Orv::GetLightingEnabled()); }},
        {"", "doLighting", Strings{"Lighting enabled."}, [](const Strings&) { EXPECT_TRUE(Orv::GetLightingEnabled()); }},
        {"", "vsync", Strings{"Not enough arguments. < 0/1 / false/true / off/on>"},
         [](const Strings&) { EXPECT_FALSE(fakes.vsync.has_value()); }},
        {"", "vsync yes", Strings{}, [](const Strings&) { EXPECT_EQ(fakes.vsync, true); }},
        {"", "showMeshBounds on", Strings{}, {}},
        {"", "showMeshBounds on", Strings{}, [](const Strings&) { EXPECT_EQ(Console::FrameHookCount(), 1u); }},
        {"", "showMeshBounds maybe", Strings{}, [](const Strings&) { EXPECT_EQ(Console::FrameHookCount(), 0u); }},
        {"", "showMeshBounds", Strings{E("Not enough arguments, 1 expected.")}, {}},
        {"", "showLightBounds on", Strings{}, [](const Strings&) { EXPECT_TRUE(Console::FindFrameHook("DrawLightBounds")); }},
        {"", "showLightBounds off", Strings{}, [](const Strings&) { EXPECT_EQ(Console::FrameHookCount(), 0u); }},
        {"", "culling off", Strings{}, [](const Strings&) { EXPECT_FALSE(VkRender::cullingEnabled); }},
        {"", "culling on", Strings{}, [](const Strings&) { EXPECT_TRUE(VkRender::cullingEnabled); }},
        {"", "showOctreeTransform on", Strings{S("Showing Spatial Transform Map of mainCamera's Scene.")},
         [](const Strings&) { EXPECT_TRUE(Console::FindFrameHook("showOctTransform")); }},
        {"", "showOctreeTransform off", Strings{}, [](const Strings&) { EXPECT_EQ(Console::FrameHookCount(), 0u); }},
        {"", "fullscreen on", Strings{E("parameter 'on' not recognized as a valid bool."), S("Set to fullscreen.")},
         [](const Strings&) { EXPECT_EQ(fakes.fullscreen, Strings{"1,0"}); }},
        {"", "fullscreen 0", Strings{S("Set to windowed.")},
         [](const Strings&) { EXPECT_EQ(fakes.fullscreen, (Strings{"1,0", "0,0"})); }},
        {"", "fpsLimit 0", Strings{S("Set fps cap to: 1000000")},
         [](const Strings&) { EXPECT_DOUBLE_EQ(fakes.frameInterval, 1e-6); }},
        {"", "fpsLimit -5", Strings{S("Set fps cap to: 1000000")}, {}},
        {"", "fpsLimit 3000", Strings{S("Set fps cap to: 3000")},
         [](const Strings&) { EXPECT_DOUBLE_EQ(fakes.frameInterval, 1.0 / 3000); }},
        {"", "fpsLimit many", Strings{E("parameter 'many' not recognized as a valid int."), S("Set fps cap to: 1500")}, {}},
        {"", "showDebug off", Strings{"Debug hidden"}, [](const Strings&) { EXPECT_FALSE(orv::Debug::overlayShown); }},
        {"", "showDebug", Strings{"Debug shown"}, [](const Strings&) { EXPECT_TRUE(orv::Debug::overlayShown); }},
        {"", "uiScale 2", Strings{}, [](const Strings&) { EXPECT_FLOAT_EQ(orv::Canvas::GetUiScale(), 2.0f); }},
        {"", "uiScale", Strings{E("Not enough arguments, 1 expected.")}, {}},
        {"", "freecam off", Strings{S("Freecam disabled")}, [&](const Strings&) { EXPECT_EQ(Orv::mainCamera.Get(), camera.Get()); }},
        {"", "freecam on", Strings{S("Freecam enabled")},
         [&](const Strings&) {
             // Running the frame hooks once lets freecam swap in its own camera and disable the
             // fixture's camera. Enabling freecam again keeps a single hook, and turning it off
             // restores and re-enables the fixture's camera.
             Console::RunFrameHooks();
             EXPECT_NE(Orv::mainCamera.Get(), camera.Get());
             EXPECT_FALSE(camera->enabled);
         }},
        {"", "freecam on", Strings{}, [](const Strings&) { EXPECT_EQ(Console::FrameHookCount(), 1u); }},
        {"", "freecam off", Strings{S("Freecam disabled")},
         [&](const Strings&) {
             EXPECT_EQ(Orv::mainCamera.Get(), camera.Get());
             EXPECT_TRUE(camera->enabled);
         }},
        {"t", "ls", Strings{"ls parameters can be 'ls < scene / canvas / obj3d / obj2d >'"}, {}},
        {"t", "ls SCN", std::nullopt,
         [&](const Strings& p) {
             // ls SCN prints a header line and one listing line, and moves the console into the
             // "orv_scene" context.
             ASSERT_EQ(p.size(), 2u);
             EXPECT_EQ(p[0], S("Listing currently loaded scenes"));
             EXPECT_EQ(Console::CurrentContext(), "orv_scene");
         }},
        {"t", "setContext elsewhere", Strings{}, [](const Strings&) { EXPECT_EQ(Console::CurrentContext(), "elsewhere"); }},
        {"t", "terminalMode on", Strings{},
         [&](const Strings&) {
             // terminalMode installs a frame hook that reads std::cin, so cin is pointed at the
             // prepared stream for this row. The context is cleared so "timescale 3" runs as a
             // global command. The second run reaches end of input and removes the hook, and the
             // original buffer is put back.
             std::streambuf* original = std::cin.rdbuf(terminalInput.rdbuf());
             Console::SetCurrentContext("");
             Console::RunFrameHooks();  // runs the line
             EXPECT_EQ(fakes.timeScale, 3.0f);
             Console::RunFrameHooks();  // end of input: the hook goes
             std::cin.rdbuf(original);
             EXPECT_EQ(Console::FrameHookCount(), 0u);
         }},
        {"t", "ombrique", Strings{},
         [](const Strings&) {
             // With deltaTime at 0.25, two hook runs reach 0.5 s, which is enough for the first
             // warning line only. The hook is removed so it prints nothing after the table.
             orv::ResetLogForTests();
             Console::RunFrameHooks();
             Console::RunFrameHooks();
             const auto& printed = Console::PrintHistory();
             ASSERT_EQ(printed.Count(), 1u);  // 0.5 s in: the first line only
             EXPECT_EQ(printed.At(0), W("[ ... ]"));
             Console::RemoveFrameHook("ombrique");
         }},
    };
    // For each row: set its context, enter the line, compare the exact output when one is given,
    // then run the extra check. The trace labels a failure with the first 40 characters of the
    // line.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.substr(0, 40));
        Console::SetCurrentContext(row.context);
        const Strings printed = Enter(row.line);
        if (row.printed) { EXPECT_EQ(printed, *row.printed); }
        if (row.check) row.check(printed);
    }
}

TEST_F(BuiltinCommandsGpuTest, ListingsWrapPast120CountedCharacters) {
    // Scenes whose entries count 35 + 1 + 4 = 40 each: three fill a line exactly.
    std::vector<orv::Scene*> made;
    // Four scenes named by 35 repeated letters. Three entries fill a 120-character line, so the
    // fourth starts a new line.
    for (char c : {'a', 'b', 'c', 'd'}) made.push_back(new orv::Scene(std::string(35, c)));
    // The scene list is swapped so only these four are listed. It is restored before the deletes,
    // so Orv::scenes never holds freed pointers.
    std::vector<orv::Scene*> all = Orv::scenes;
    Orv::scenes = made;
    // Registering ls in the global context lets "ls scenes" run without a context switch.
    Console::AddCommand("ls <what>", &orv::commands::Ls, "");
    const Strings printed = Enter("ls scenes");
    Orv::scenes = all;
    for (orv::Scene* s : made) delete s;
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[1], "[0: " + std::string(35, 'a') + "] [1: " + std::string(35, 'b') + "] [2: " +
                              std::string(35, 'c') + "] \n[3: " + std::string(35, 'd') + "] ");
}

TEST_F(BuiltinCommandsGpuTest, LightBoundsDrawTheRangeAndTheRangePlus50) {
    // A light of range 7 at (1, 2, -20). The hook draws a sphere at the range in the light's
    // colour at full alpha, a second sphere at range + 50 with alpha 0.4, and one unit cube.
    orv::sptr<orv::Light*> light = orv::Light::Create(0, 7.0f, 1.0f);
    light->SetPosition(Vector3(1, 2, -20));
    light->SetColor(0, 1, 0, 1);
    Enter("showLightBounds on");
    orv::Debug::ClearDraw();
    Console::RunFrameHooks();
    const orv::Debug::Drawing& drawing = orv::Debug::GetDrawing();
    bool inner = false, outer = false;
    // Line vertices are matched by their distance from the centre and by colour. The outer sphere
    // gets a looser tolerance because rounding grows with the radius.
    for (const orv::Debug::LineVertex& v : drawing.lineVertices) {
        const float distance = v.position.Distance(Vector3(1, 2, -20));
        if (std::abs(distance - 7.0f) < 1e-3f && v.color.g == 1.0f && v.color.a == 1.0f) inner = true;
        if (std::abs(distance - 57.0f) < 1e-2f && v.color.g == 1.0f && std::abs(v.color.a - 0.4f) < 1e-6f) outer = true;
    }
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer);
    ASSERT_EQ(drawing.cubes.size(), 1u);
    EXPECT_EQ(drawing.cubes[0].scale, Vector3(1, 1, 1));
    // The hook sets the debug colour while it draws and restores white afterwards.
    EXPECT_EQ(orv::Debug::GetColor(), Color(1, 1, 1, 1));  // restored
}

TEST_F(BuiltinCommandsGpuTest, TheOpenPanelDarkensThePicture) {
    // Mean of the red, green and blue bytes over all RGBA pixels. Alpha is skipped.
    const auto brightness = [](const std::vector<uint8_t>& picture) {
        uint64_t sum = 0;
        for (size_t i = 0; i < picture.size(); i += 4) sum += picture[i] + picture[i + 1] + picture[i + 2];
        return double(sum) / double(picture.size() / 4 * 3);
    };
    const double closed = brightness(Frame("console-closed"));
    // Opening the console hides the overlay and captures window input. The open frame must be
    // under half as bright as the closed one. Closing brings the overlay back.
    Console::SetOpen(true);
    EXPECT_FALSE(orv::Debug::overlayShown);
    EXPECT_TRUE(Graphics::mainWindow->input.captured);
    const double open = brightness(Frame("console-open"));
    EXPECT_LT(open, closed * 0.5) << "closed " << closed << " open " << open;
    Console::SetOpen(false);
    EXPECT_TRUE(orv::Debug::overlayShown);
}

}  // namespace
