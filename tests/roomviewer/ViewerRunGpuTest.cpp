// Whole viewer runs on lavapipe: the viewer's own callbacks in a child process beside a copy of
// the built resource pack, on a freshly written demo game folder, with validation counted. The
// child's scenario runs in the viewer's frames and reports one line per check,
// "CHECK <0|1> <what>", which the parent test asserts on.
//  - RoomDisplayGpuTest: ds_a01 opened as ./run.sh opens it; every probe block of the screen
//    matches the colour computed on the CPU from the demo palettes; the background beside the
//    room is the palettes' background pixel; the marker sits at the top left.
//  - DemoRoomsGpuTest: every demo room, screen and palette; broken rooms fail with the box;
//    missing screen images show the placeholder; the truncated palette falls back to palette 0.
//  - HotReloadGpuTest: newer geometry reloads at the same screen keeping the palettes, effects
//    and sliders; an empty or older file does not; a newer screen image reloads that image only.
//  - IconsGpuTest: F1 and F2 through a scripted input source; tile icons on their tiles,
//    passages resting at the path colour and flashing when the pointer reaches an entrance,
//    the water surface where the block puts it, the room exit's pulsing marker, no sprite left
//    by an unload and reload.
//  - ViewerButtonGpuTest: the panel's buttons through a scripted pointer at a constant frame
//    time of 0.25 s: the hold repeater's firing frames, leaving and coming back, wrapping of
//    palettes and effect colours, a dragged slider blocking the steps, the toggles and their
//    auras, "openFile" through a dialog provider, and the repeater without a room.
//  - UnderscoreRoomsGpuTest: rooms whose name holds "_" (a gate room of the gates folder, a
//    three-piece name) open from their screen images, and the gate room with the "room" command.
#include <gtest/gtest.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/Slider.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/TextInput.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/ViewerButton.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "core/platform/FileDialog.h"
#include "devtools/CommandConsole.h"
#include "gpu/Swapchain.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/WindowReadback.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "runtime/AppCallbacks.h"
#include "runtime/EngineMain.h"
#include "runtime/FramePacing.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object3D.h"
#include "scene/Scene.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "ui/UI.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/roomviewer/RoomColorOracle.h"
#include "tests/roomviewer/ViewerChild.h"
#include "tests/runtime/InputFixture.h"
#include "tests/support/GpuTestHarness.h"
#include "tests/support/ChildProcess.h"
#include "tools/demogame/DemoGame.h"

namespace {

namespace fs = std::filesystem;
using roomtest::Bytes;
using roomtest::Pixels;

// ---- The child: the viewer with a scenario in its frames -------------------------------------


void Check(bool ok, const std::string& what) {
    std::printf("CHECK %d %s\n", ok ? 1 : 0, what.c_str());
    std::fflush(stdout);
}

std::string scenario;
fs::path demoFolder;
int frames = 0;
// Every frame of the scenario takes this long (seconds), set as the engine's delta time at the
// start of the frame; 0 keeps the measured time.
double frameTime = 0.0;
// Scenario steps, one per frame from the third on (the first frames settle the swapchain).
std::vector<std::function<void()>> steps;

fs::path RoomsFolder() { return demoFolder / "RainWorld_Data/StreamingAssets/world/ds-rooms"; }

// A demo palette or the effect table as pixels.
Pixels DemoImage(int width, int height, const std::function<demo::Rgb(int, int)>& texel) {
    Pixels p = Pixels::Filled(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const demo::Rgb c = texel(x, y);
            p.At(x, y)[0] = c.r, p.At(x, y)[1] = c.g, p.At(x, y)[2] = c.b;
        }
    return p;
}
Pixels DemoPalette(int number) {
    return DemoImage(demo::kPaletteWidth, demo::kPaletteHeight, [&](int x, int y) { return demo::PaletteTexel(number, x, y); });
}

using viewertest::LastFrame;

Bytes PixelOf(const std::vector<uint8_t>& rgba, int x, int y) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const size_t at = (size_t(y) * extent.width + size_t(x)) * 4;
    return at + 3 < rgba.size() ? Bytes{rgba[at], rgba[at + 1], rgba[at + 2]} : Bytes{-1, -1, -1};
}

std::string Text(Bytes b) { return std::to_string(b.r) + ", " + std::to_string(b.g) + ", " + std::to_string(b.b); }

void CheckPixel(const std::vector<uint8_t>& rgba, int x, int y, Bytes want, const std::string& what) {
    const Bytes got = PixelOf(rgba, x, y);
    const bool near = std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2;
    Check(near, what + " at " + std::to_string(x) + ", " + std::to_string(y) + ": " + Text(got) + " instead of " + Text(want));
}

// The window pixel showing screen-image pixel (px, py) of the shown screen: the camera looks at
// the screen's centre, 20 image pixels to a world unit, 38.4 units over the window's height.
void WindowPixelOf(float px, float py, int& x, int& y) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const float scale = float(extent.height) / 38.4f;
    x = int(float(extent.width) / 2 + (px - 700.0f) / 20.0f * scale);
    y = int(float(extent.height) / 2 + (py - 400.0f) / 20.0f * scale);
}

using viewertest::SavePicture;

// ds_a01 at screen 0: the probes against the rule, the background, the marker.
void DisplayScenario() {
    steps.push_back([] { rain::app->uiCanvas->SetVisible(false, true); });  // the room alone
    steps.push_back([] {});
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        Check(viewer.room && viewer.room->name == "ds_a01", "ds_a01 is open");
        Check(viewer.screenIndex == 0, "at its first screen");
        const std::vector<uint8_t> frame = LastFrame();
        SavePicture(frame, "viewer-ds_a01");
        const vrn::RoomSettings& settings = viewer.room->settings;
        const Pixels palette = DemoPalette(settings.palette), fade = DemoPalette(settings.fadePalette);
        const Pixels effects = DemoImage(demo::kEffectColumns, demo::kEffectRows, demo::EffectTexel);
        const float factor = viewer.controls.GetSliderValue(0);
        Check(factor > 0.29f && factor < 0.31f, "screen 0's fade amount is 0.3");
        const roomtest::RoomLook look{&palette, &fade, factor, &effects, settings.effectColorA, settings.effectColorB};
        for (const demo::Probe& probe : demo::ScreenProbes()) {
            int x = 0, y = 0;
            WindowPixelOf(float(probe.x) + float(probe.width) / 2, float(probe.y) + float(probe.height) / 2, x, y);
            CheckPixel(frame, x, y, look.ShadeBytes(probe.color.r, probe.color.g, probe.color.b), probe.name);
        }
        // Beside the room plane: the room camera's clear colour, from the palettes' last row.
        const auto mixed = [&](int channel) {
            const float a = palette.At(2, 15)[channel] / 255.0f, b = fade.At(2, 15)[channel] / 255.0f;
            return int(std::lround((a * (1 - factor) + b * factor) * 255.0f));
        };
        const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
        CheckPixel(frame, 4, int(extent.height) / 2, {mixed(0), mixed(1), mixed(2)}, "background");
        const orv::Color blended = viewer.BlendPalettePixel(2, 15, factor);
        CheckPixel(frame, int(extent.width) - 5, int(extent.height) / 2,
                   {int(std::lround(blended.r * 255)), int(std::lround(blended.g * 255)), int(std::lround(blended.b * 255))},
                   "background is BlendPalettePixel(2, h - 1, f)");
        int x = 0, y = 0;
        WindowPixelOf(40, 40, x, y);
        Check(x < int(extent.width) / 4 && y < int(extent.height) / 4, "the marker is at the top left");

        // One fade slider per screen, at the room's amounts, 0.1 apart downwards.
        const char* labels[] = {"30%", "60%", "0%"};
        Check(viewer.controls.sliders.size() == 3, "three fade sliders");
        for (size_t i = 0; i < viewer.controls.sliders.size() && i < 3; ++i) {
            const rain::Slider& slider = *viewer.controls.sliders[i].slider;
            Check(slider.LabelText() == labels[i], "slider " + std::to_string(i) + " shows " + labels[i] + ": " + slider.LabelText());
            if (i > 0) {
                const float step = viewer.controls.sliders[i - 1].slider->track->GetTransform2D().GetUiPosition().y -
                                   slider.track->GetTransform2D().GetUiPosition().y;
                Check(std::abs(step - 0.1f) < 1e-4f, "slider " + std::to_string(i) + " sits 0.1 below the one before");
            }
        }

        // A palette nobody provides: palette 0 shown, the position kept, the boxes as asked.
        const int32_t position = viewer.paletteIndex;
        viewer.SetPalette(999, 0, 0.5f, -3, 40);
        Check(viewer.paletteIndex == position, "the palette position is kept");
        const orv::Color zero = viewer.paletteTexture->GetPixel(5, 3);
        const demo::Rgb want = demo::PaletteTexel(0, 5, 3);
        Check(std::lround(zero.r * 255) == want.r && std::lround(zero.b * 255) == want.b, "palette 0 is shown");
        Check(viewer.controls.paletteInput->text == "999" && viewer.controls.fadePaletteInput->text == "0",
              "the palette boxes show 999 and 0");
        Check(viewer.controls.effectAInput->text == "0" && viewer.controls.effectBInput->text == "21",
              "the effect boxes show 0 and 21");
        Orv::Quit();
    });
}

bool ShowsPlaceholder() { return rain::app->screenTexture.Get() == rain::placeholderTexture.Get(); }

// Every demo room, screen and palette.
void RoomsScenario() {
    struct RoomCase {
        const char* region;
        const char* room;
        bool loads;
        int screens;
        bool images;
    };
    static const std::vector<RoomCase> rooms = {
        {"ds", "a01", true, 3, true}, {"ds", "a02", true, 1, true},  {"cc", "a15", true, 2, true},
        {"CC", "B02", true, 1, false}, {"cc", "z01", false, 0, false}, {"cc", "z02", false, 0, false},
        {"cc", "z03", false, 0, false}, {"ds", "a01", true, 3, true}, {"gw", "b01", true, 1, true},
        {"sl", "ai", true, 1, true},   {"uw", "d01", true, 1, true},
    };
    for (const RoomCase& c : rooms) {
        steps.push_back([c] {
            rain::Rain& viewer = *rain::app;
            viewer.LoadRoom(c.region, c.room, 0, {});
            const std::string name = std::string(c.region) + "_" + c.room;
            Check(bool(viewer.room) == c.loads, name + (c.loads ? " loads" : " fails"));
            if (!c.loads) {
                const orv::sptr<orv::Material*> material = rain::RoomMaterial(viewer);
                Check(material && material->GetTexture("mainTex").Get() == rain::placeholderTexture.Get(),
                      name + " shows the placeholder");
                return;
            }
            Check(viewer.room->screenCount == c.screens, name + " has " + std::to_string(c.screens) + " screens");
            for (int s = 0; s < viewer.room->screenCount; ++s) {
                viewer.SetScreen(s);
                const bool image = c.images && !(std::string(c.room) == "a01" && s == 2);
                Check(ShowsPlaceholder() != image, name + " screen " + std::to_string(s) +
                                                       (image ? " shows its image" : " shows the placeholder"));
            }
        });
        steps.push_back([] {});  // a frame drawn with it
    }
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        viewer.LoadRoom("ds", "a01", 0, {});
        for (int number : rain::paletteRegistry.numbers) {
            viewer.SetPalette(number, number, 0.0f, 0, 0);
            const demo::Rgb want = demo::PaletteTexel(number == 3 ? 0 : number, 5, 3);
            const orv::Color got = viewer.paletteTexture->GetPixel(5, 3);
            Check(std::lround(got.r * 255) == want.r && std::lround(got.g * 255) == want.g,
                  "palette " + std::to_string(number) + (number == 3 ? " (truncated) falls back to palette 0" : " is shown"));
        }
        Check(rain::FindPalette(3) != nullptr, "the truncated palette3.png is registered");
        Check(rain::FindPalette(100) != nullptr && rain::FindPalette(101) == nullptr, "the mod's palette, not the folder's without modinfo.json");
    });
    steps.push_back([] {
        // A screen image that does not decode is shown as a missing one.
        const fs::path image = RoomsFolder() / "ds_a02_1.png";
        fs::resize_file(image, 100);
        rain::app->LoadRoom("ds", "a02", 0, {});
        Check(rain::app->room && ShowsPlaceholder(), "a screen image that does not decode shows the placeholder");
    });
    steps.push_back([] {});
    steps.push_back([] { Orv::Quit(); });
}

fs::file_time_type Later(const fs::path& path, int seconds) {
    std::error_code error;
    return fs::last_write_time(path, error) + std::chrono::seconds(seconds);
}

// Hot reload on the copy of the demo the child was started on.
void HotReloadScenario() {
    static vrn::Room* before = nullptr;
    static orv::Texture* screenBefore = nullptr;
    const fs::path geometry = RoomsFolder() / "ds_a01.txt";
    const fs::path image = RoomsFolder() / "ds_a01_2.png";
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        viewer.SetScreen(1);
        viewer.SetPalette(2, 0, 0.6f, 7, 12);
        viewer.controls.sliders[0].slider->SetValue(0.9f);
        viewer.controls.sliders[2].slider->SetValue(0.4f);
    });
    steps.push_back([geometry] {  // the sliders' new values were read in the frame
        before = rain::app->room.Get();
        fs::last_write_time(geometry, Later(geometry, 10));
    });
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        Check(viewer.room.Get() != before && viewer.room, "a newer geometry file reloads the room");
        Check(viewer.screenIndex == 1, "at the same screen");
        Check(rain::paletteRegistry.NumberAt(viewer.paletteIndex) == 2, "palette kept");
        Check(rain::paletteRegistry.NumberAt(viewer.fadePaletteIndex) == 0, "fade palette kept");
        Check(viewer.controls.effectAInput->text == "7" && viewer.controls.effectBInput->text == "12", "effect colours kept");
        Check(viewer.controls.sliders.size() == 3 && viewer.controls.sliders[0].slider->GetValue() == 0.9f &&
                  viewer.controls.sliders[2].slider->GetValue() == 0.4f,
              "sliders kept");
        before = viewer.room.Get();
    });
    steps.push_back([geometry] {
        fs::last_write_time(geometry, Later(geometry, -100));  // an older copy put back
    });
    steps.push_back([geometry] {
        Check(rain::app->room.Get() == before, "an older geometry file does not reload");
        fs::copy_file(geometry, geometry.string() + ".keep");
        { std::ofstream truncate(geometry, std::ios::trunc); }
        fs::last_write_time(geometry, Later(geometry, 200));
    });
    steps.push_back([geometry] {
        Check(rain::app->room.Get() == before, "an empty geometry file does not reload");
        screenBefore = rain::app->screenTexture.Get();
    });
    steps.push_back([image] { fs::last_write_time(image, Later(image, 10)); });
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        Check(viewer.room.Get() == before, "a newer screen image keeps the room");
        Check(viewer.screenTexture.Get() != screenBefore && !ShowsPlaceholder(), "and reloads that image");
        Orv::Quit();
    });
}

// ---- Icons, the shortcut network and water ---------------------------------------------------

// The window pixel showing world point (wx, wy) with the room camera at (cx, cy).
void WindowPixelOfWorld(float wx, float wy, float cx, float cy, int& x, int& y) {
    const VkExtent2D extent = Graphics::mainWindow->swapchainExtent;
    const float scale = float(extent.height) / 38.4f;
    x = int(std::lround(float(extent.width) / 2 + (wx - cx) * scale));
    y = int(std::lround(float(extent.height) / 2 - (wy - cy) * scale));
}

// Whether some pixel of tile (tx, ty), edges included (outlines are thin lines on them),
// turned green between `off` and `on` (camera at (cx, cy)).
bool TileTurnedGreen(const std::vector<uint8_t>& on, const std::vector<uint8_t>& off, int tx, int ty, float cx, float cy) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    WindowPixelOfWorld(float(tx) - 0.55f, float(-ty) + 0.55f, cx, cy, x0, y0);
    WindowPixelOfWorld(float(tx) + 0.55f, float(-ty) - 0.55f, cx, cy, x1, y1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Bytes a = PixelOf(on, x, y), b = PixelOf(off, x, y);
            const bool changed = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
            if (changed && a.g - a.r > 60 && a.g - a.b > 60) return true;
        }
    return false;
}

orv::sptr<orv::Material*> MaterialOfSprite(const rain::Sprite* sprite) {
    const orv::sptr<orv::Renderer3D*> renderer = sprite->object->GetComponent<orv::Renderer3D>();
    return renderer ? renderer->GetMaterial() : orv::sptr<orv::Material*>();
}

bool SameColor(const orv::Color& a, const orv::Color& b, float tolerance) {
    return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance &&
           std::abs(a.a - b.a) < tolerance;
}

// The passages of the walk from the entrance at (x, y); empty when there is none.
std::vector<const rain::ShortcutNode*> PassagesFrom(int x, int y) {
    rain::Rain& viewer = *rain::app;
    std::vector<const rain::ShortcutNode*> passages;
    for (const rain::ShortcutNode* entrance : viewer.shortcutEntrances) {
        if (entrance->x != x || entrance->y != y) continue;
        for (const int i : viewer.WalkShortcut(entrance->index))
            if (viewer.shortcutNodes[size_t(i)].kind == 0) passages.push_back(&viewer.shortcutNodes[size_t(i)]);
    }
    return passages;
}

size_t SceneObjectCount() { return Orv::GetActiveScene()->objects3D.size(); }

void IconsScenario() {
    // A passage's flash fades in half a second of frame time: on a loaded machine one measured
    // frame can outlast it, so the frames are given a steady 60 per second.
    frameTime = 1.0 / 60;
    static orv::test::ScriptedInputSource input;
    static std::vector<uint8_t> iconsOn;
    static bool flashed = false;
    static size_t objectsBefore = 0, spritesBefore = 0;
    // Away from every screen probe: the poles at (90..110, 45), the floor row at y 60 below them,
    // and the entrance (60, 60) whose passage runs down to the room exit.
    constexpr float kLookX = 100.0f, kLookY = -50.0f;
    const auto tap = [](int key) {
        steps.push_back([key] { input.heldKeys.insert(key); });
        steps.push_back([key] { input.heldKeys.erase(key); });
    };
    steps.push_back([] {
        Input::SetSource(&input);
        rain::app->uiCanvas->SetVisible(false, true);
        // The surface through the middle of the sky probe (image pixel row 100 of the screen).
        const vrn::RoomSettings& settings = rain::app->room->settings;
        rain::app->water->Init(0.875f, 0.0f, settings.waveAmplitude, settings.waveLength, false, 0);
    });
    steps.push_back([] {});
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        const std::vector<uint8_t> frame = LastFrame();
        SavePicture(frame, "viewer-water");
        const rain::WaterBlock& block = viewer.water->buffer.data;
        const float reach = block.amplitude / 20.0f;
        Check(block.level == 0.875f && reach < 0.005f, "the block holds the level and a small wave");
        const vrn::RoomSettings& settings = viewer.room->settings;
        const Pixels palette = DemoPalette(settings.palette), fade = DemoPalette(settings.fadePalette);
        const roomtest::RoomLook look{&palette, &fade, viewer.controls.GetSliderValue(0), nullptr, 0, 0};
        // 8 image pixels (0.01 of the screen's height) beyond the wave's reach on either side.
        const float above = (1.0f - (block.level + reach + 0.01f)) * 800.0f;
        const float below = (1.0f - (block.level - reach - 0.01f)) * 800.0f;
        int x = 0, y = 0;
        WindowPixelOf(100.0f, above, x, y);
        CheckPixel(frame, x, y, roomtest::Encode(look.P(0, 0)), "sky above the surface");
        WindowPixelOf(100.0f, below, x, y);
        CheckPixel(frame, x, y, roomtest::Encode(roomtest::Mix(look.P(0, 0), look.P(4, 0), 0.5f)),
                   "sky under the surface leans to the water colour");
        viewer.cameraHome.x = kLookX;
        viewer.cameraHome.y = kLookY;
    });
    tap(GLFW_KEY_F2);
    steps.push_back([] { Check(rain::app->showTileIcons, "F2 shows the tile icons"); });
    steps.push_back([] { iconsOn = LastFrame(); });
    tap(GLFW_KEY_F2);
    steps.push_back([] { Check(!rain::app->showTileIcons, "F2 again hides them"); });
    steps.push_back([] {
        const std::vector<uint8_t> iconsOff = LastFrame();
        SavePicture(iconsOn, "viewer-tile-icons");
        Check(TileTurnedGreen(iconsOn, iconsOff, 95, 60, kLookX, kLookY), "a solid outline on its tile (95, 60)");
        Check(TileTurnedGreen(iconsOn, iconsOff, 95, 45, kLookX, kLookY), "a pole on its tile (95, 45)");
        Check(TileTurnedGreen(iconsOn, iconsOff, 100, 50, kLookX, kLookY), "a pole on its tile (100, 50)");
        Check(!TileTurnedGreen(iconsOn, iconsOff, 95, 52, kLookX, kLookY), "nothing on the air at (95, 52)");
    });
    tap(GLFW_KEY_F1);
    steps.push_back([] {
        rain::Rain& viewer = *rain::app;
        Check(viewer.showShortcutNetwork, "F1 shows the shortcut network");
        size_t passages = 0, resting = 0;
        for (const rain::ShortcutNode& node : viewer.shortcutNodes) {
            if (node.kind != 0 || !node.sprite) continue;
            ++passages;
            const orv::sptr<orv::Material*> material = MaterialOfSprite(node.sprite);
            if (material && SameColor(material->GetPushConstantColor("color1"), viewer.pathColor, 2e-3f)) ++resting;
        }
        Check(passages > 30 && resting == passages,
              "passages rest at the path colour: " + std::to_string(resting) + " of " + std::to_string(passages));
        Check(PassagesFrom(60, 60).size() == 18, "the entrance (60, 60) leads down 18 passages");
        // The room exit (60, 79) at its end: a pulsing marker on the shared material, registered
        // in the icon list, shown with the network; its node has no sprite.
        size_t exitMarkers = 0;
        for (size_t i = 0; i < viewer.iconSprites.size(); ++i) {
            const rain::Sprite& sprite = *viewer.iconSprites[i];
            const orv::Vector3 at = sprite.object->GetPosition();
            if (at.x != 60.0f || at.y != -79.0f || at.z != 1.0f) continue;
            ++exitMarkers;
            const orv::sptr<orv::Renderer3D*> renderer = sprite.object->GetComponent<orv::Renderer3D>();
            Check(sprite.pulses && !sprite.isPath && sprite.listIndex == int32_t(i) &&
                      MaterialOfSprite(&sprite).Get() == viewer.iconMaterial.Get() && renderer &&
                      renderer->orv::IRenderable::enabled != 0,
                  "the room exit's marker pulses, is registered and shows with F1");
        }
        Check(exitMarkers == 1, "one marker on the room exit (60, 79): " + std::to_string(exitMarkers));
        for (const rain::ShortcutNode& node : viewer.shortcutNodes)
            if (node.kind == 1) Check(node.sprite == nullptr, "a room exit's node has no sprite");
        int x = 0, y = 0;
        WindowPixelOfWorld(60.0f, -60.0f, kLookX, kLookY, x, y);
        input.cursor = orv::Vector2(float(x), float(y));
    });
    for (int i = 0; i < 30; ++i) {
        steps.push_back([] {
            rain::Rain& viewer = *rain::app;
            for (const rain::ShortcutNode* node : PassagesFrom(60, 60))
                if (!SameColor(MaterialOfSprite(node->sprite)->GetPushConstantColor("color1"), viewer.pathColor, 0.05f))
                    flashed = true;
        });
    }
    steps.push_back([] {
        Check(flashed, "the pointer on the entrance flashes its passages");
        rain::Rain& viewer = *rain::app;
        objectsBefore = SceneObjectCount();
        spritesBefore = viewer.iconSprites.size();
        viewer.UnloadRoom(false);
        Check(viewer.iconSprites.empty() && viewer.shortcutNodes.empty() && viewer.shortcutEntrances.empty(),
              "an unload empties the icons and nodes");
        Check(SceneObjectCount() + spritesBefore == objectsBefore, "and destroys every icon object");
        const rain::RoomRequest request = viewer.roomRequest;
        viewer.LoadRoom(request.region, request.room, 0, request.folder);
        Check(viewer.iconSprites.size() == spritesBefore && SceneObjectCount() == objectsBefore,
              "a reload makes as many icons as before: " + std::to_string(viewer.iconSprites.size()));
        Input::SetSource(nullptr);
        Orv::Quit();
    });
}

// ---- Rooms whose name holds "_" ---------------------------------------------------------------

fs::path GatesFolder() { return RoomsFolder().parent_path() / "gates"; }

// What is open: the room's name, its screen and screen count, its image shown, its settings read.
void CheckOpen(const std::string& how, const std::string& name, int screen, int screens, const char* effectA) {
    rain::Rain& viewer = *rain::app;
    const std::string open = viewer.room ? viewer.room->name : "nothing";
    Check(open == name, how + " opens " + name + ": " + open);
    if (!viewer.room) return;
    Check(viewer.screenIndex == screen && viewer.room->screenCount == screens,
          how + ": screen " + std::to_string(viewer.screenIndex) + " of " + std::to_string(viewer.room->screenCount));
    Check(!ShowsPlaceholder(), how + ": the screen image is shown");
    Check(viewer.controls.effectAInput->text == effectA, how + ": with its settings (effect A " +
                                                              viewer.controls.effectAInput->text + ")");
}

// Started on the gate room's second screen image; then ds_b_a01 through "Open Room", and the
// gate room again with the console's "room" command (its key is off, the command is there).
void UnderscoreRoomsScenario() {
    steps.push_back([] { CheckOpen("the gate room's second screen image", "GATE_DS_CC", 1, 2, "12"); });
    steps.push_back([] {
        Platform::SetDialogProvider([](const Platform::DialogRequest&) { return (RoomsFolder() / "ds_b_a01_1.png").string(); });
        rain::app->OpenRoomDialog();
        Platform::SetDialogProvider(nullptr);
        CheckOpen("ds_b_a01_1.png through Open Room", "ds_b_a01", 0, 1, "6");
    });
    steps.push_back([] {});  // a frame drawn with it
    steps.push_back([] {
        Check(!orv::CommandConsole::IsEnabled(), "the console key is off");
        orv::CommandConsole::Execute("room gate_ds_cc");
        CheckOpen("the command room gate_ds_cc", "gate_ds_cc", 0, 2, "12");
        Check(rain::app->roomBasePath.parent_path() == GatesFolder(), "from the gates folder: " + rain::app->roomBasePath.string());
    });
    steps.push_back([] {});
    steps.push_back([] { Orv::Quit(); });
}

// ---- The panel's buttons -------------------------------------------------------------------

orv::sptr<orv::Object2D*> Element(const std::string& name) { return rain::app->ui->GetElement(name); }

orv::sptr<rain::Button*> ButtonOf(const std::string& name) { return Element(name)->GetComponent<rain::Button>(0); }

// The cursor (window coordinates, top-left origin) at the centre of `object`.
orv::Vector2 CentreOf(orv::Object2D& object) {
    const orv::Vector2 ndc = object.GetTransform2D().GetNormalizedPosition();
    const orv::Vector2 size = Graphics::mainWindow->size;
    return {(ndc.x + 1.0f) / 2.0f * size.x, (1.0f - ndc.y) / 2.0f * size.y};
}

bool AuraShown(const std::string& button) {
    const orv::Renderer2D* renderer = orv::Renderer2D::FirstOf(*Element(button + "_aura").Get());
    return renderer != nullptr && renderer->orv::IRenderable::enabled != 0;
}

void ButtonsScenario() {
    static orv::test::ScriptedInputSource input;
    static std::vector<int32_t> values;  // effect colour A after each frame of a hold
    static int32_t before = 0;
    static float heldBefore = 0.0f;
    static Platform::DialogRequest asked;
    frameTime = 0.25;
    const auto aim = [](const std::string& name) { input.cursor = CentreOf(*Element(name).Get()); };
    const auto away = [] { input.cursor = orv::Vector2(Graphics::mainWindow->size.x / 2, Graphics::mainWindow->size.y / 2); };
    const auto press = [] { input.heldButtons.insert(GLFW_MOUSE_BUTTON_LEFT); };
    const auto release = [] { input.heldButtons.erase(GLFW_MOUSE_BUTTON_LEFT); };
    // A press of one frame on `name` after `setup`; `check` two frames later, when it has acted.
    const auto tap = [&](const std::string& name, std::function<void()> setup, std::function<void()> check) {
        steps.push_back([=] {
            setup();
            aim(name);
            press();
        });
        steps.push_back(release);
        steps.push_back(check);
    };
    const auto effectA = [] { return rain::app->room->settings.effectColorA; };

    steps.push_back([] {
        Input::SetSource(&input);
        rain::app->room->settings.effectColorA = 0;
    });
    // Held on "effectA_right": colour A after hold frames 0 (before) to 5.
    steps.push_back([=] {
        aim("effectA_right");
        press();
    });
    for (int frame = 0; frame <= 5; ++frame) steps.push_back([=] { values.push_back(effectA()); });
    steps.push_back([=] {
        std::string fired;
        for (size_t i = 1; i < values.size(); ++i)
            if (values[i] != values[i - 1]) fired += std::to_string(i) + " ";
        Check(fired == "1 3 4 5 ", "a held step button fires on hold frames 1 3 4 5: " + fired);
        Check(rain::app->controls.effectAInput->text == std::to_string(effectA()), "and the effect box shows the colour");
        away();  // still held, off the element
    });
    // Input set in a step reaches the listeners in the next frame, after that frame's step.
    steps.push_back([] {});
    steps.push_back([=] {
        const orv::sptr<rain::Button*> button = ButtonOf("effectA_right");
        Check(button->repeater.heldTime == 0.0f && !button->repeater.repeating, "leaving the element resets the repeater");
        before = effectA();
        aim("effectA_right");
    });
    steps.push_back([] {});
    steps.push_back([=] {
        Check(effectA() == before + 1, "coming back while held fires at once");
        release();
    });

    // Wrapping: effect colours 21 <-> 0, palette positions last <-> first.
    struct Wrap {
        const char* button;
        std::function<void()> setup;
        std::function<bool()> ok;
        const char* what;
    };
    const auto last = [] { return int32_t(rain::paletteRegistry.numbers.size()) - 1; };
    const std::vector<Wrap> wraps = {
        {"effectA_right", [] { rain::app->room->settings.effectColorA = 21; },
         [] { return rain::app->room->settings.effectColorA == 0; }, "effect A 21 + 1 is 0"},
        {"effectA_left", [] {}, [] { return rain::app->room->settings.effectColorA == 21; }, "effect A 0 - 1 is 21"},
        {"effectB_right", [] { rain::app->room->settings.effectColorB = 21; },
         [] { return rain::app->room->settings.effectColorB == 0 && rain::app->controls.effectBInput->text == "0"; },
         "effect B 21 + 1 is 0"},
        {"effectB_left", [] {}, [] { return rain::app->room->settings.effectColorB == 21; }, "effect B 0 - 1 is 21"},
        {"panel2", [=] { rain::app->paletteIndex = last(); }, [] { return rain::app->paletteIndex == 0; },
         "the next palette after the last is the first"},
        {"panel1", [] {}, [=] { return rain::app->paletteIndex == last(); }, "the palette before the first is the last"},
        {"fadePalette_right", [=] { rain::app->fadePaletteIndex = last(); },
         [] { return rain::app->fadePaletteIndex == 0 && rain::app->controls.fadePaletteInput->text == "0"; },
         "the next fade palette after the last is the first"},
        {"fadePalette_left", [] {}, [=] { return rain::app->fadePaletteIndex == last(); },
         "the fade palette before the first is the last"},
        // A fade palette number left where a position belongs steps from the palette shown, 0.
        {"fadePalette_right", [] { rain::app->fadePaletteIndex = 50; },
         [] { return rain::app->fadePaletteIndex == 1 && rain::app->controls.fadePaletteInput->text == "1"; },
         "a stray fade position steps on from palette 0"},
    };
    for (const Wrap& w : wraps) {
        tap(w.button, w.setup, [w] {
            Check(w.ok(), std::string(w.what) + " (" + w.button + ")");
        });
    }
    steps.push_back([] {
        Check(rain::app->controls.paletteInput->text == std::to_string(rain::paletteRegistry.numbers.back()),
              "the palette box shows the last palette's number");
    });
    // Palette 1 provided twice (a mod overriding it): "next" passes both copies.
    tap("panel2",
        [] {
            std::vector<int32_t>& numbers = rain::paletteRegistry.numbers;
            numbers.insert(numbers.begin() + rain::paletteRegistry.PositionOf(1), 1);
            rain::app->paletteIndex = rain::paletteRegistry.PositionOf(1);
        },
        [] { Check(rain::app->paletteIndex == rain::paletteRegistry.PositionOf(1) + 1, "next reaches the second copy"); });
    tap("panel2", [] {}, [] {
        Check(rain::paletteRegistry.NumberAt(rain::app->paletteIndex) == 2 && rain::app->controls.paletteInput->text == "2",
              "and then the palette after it");
        std::vector<int32_t>& numbers = rain::paletteRegistry.numbers;
        numbers.erase(numbers.begin() + rain::paletteRegistry.PositionOf(1));
    });

    // A dragged fade slider blocks the step buttons and their counting.
    steps.push_back([] {
        input.cursor = CentreOf(*rain::app->controls.sliders[0].slider->track.Get());
        input.heldButtons.insert(GLFW_MOUSE_BUTTON_LEFT);
    });
    steps.push_back([=] {
        Check(rain::app->activeSlider == rain::app->controls.sliders[0].slider, "pressing the track drags its slider");
        ButtonOf("panel2")->repeater.heldTime = 0.3f;  // a count in progress, to be left alone
        before = rain::app->paletteIndex;
        aim("panel2");
    });
    for (int frame = 0; frame < 3; ++frame) steps.push_back([] {});
    steps.push_back([=] {
        Check(rain::app->paletteIndex == before, "holding panel2 while a slider is dragged keeps the palette");
        Check(ButtonOf("panel2")->repeater.heldTime == 0.3f, "and leaves heldTime as it was");
        release();
    });
    steps.push_back([] { Check(rain::app->activeSlider == nullptr, "the release ends the drag"); });

    // The toggles and their auras.
    steps.push_back([] { Check(!AuraShown("toggleFilter") && !AuraShown("toggleNeuron"), "both auras start hidden"); });
    tap("toggleFilter", [] {}, [] { Check(rain::app->filterEnabled, "toggleFilter turns filter mode on"); });
    steps.push_back([] { Check(AuraShown("toggleFilter") && ButtonOf("toggleFilter")->toggleState, "and shows its aura"); });
    tap("toggleFilter", [] {}, [] { Check(!rain::app->filterEnabled, "pressed twice, filter mode is off"); });
    steps.push_back([] { Check(!AuraShown("toggleFilter") && !ButtonOf("toggleFilter")->toggleState, "and its aura hidden"); });
    tap("toggleNeuron", [] {}, [] { Check(rain::app->neuronEnabled, "toggleNeuron turns neuron mode on"); });
    steps.push_back([] { Check(AuraShown("toggleNeuron") && !AuraShown("toggleFilter"), "and shows its own aura only"); });

    // "openFile" asks the dialog for a room image and opens that room.
    tap("openFile",
        [] {
            Platform::SetDialogProvider([](const Platform::DialogRequest& request) {
                asked = request;
                return (RoomsFolder().parent_path() / "CC-Rooms" / "CC_A15_2.png").string();
            });
        },
        [] {
            Platform::SetDialogProvider(nullptr);
            rain::Rain& viewer = *rain::app;
            Check(asked.title == "Open Room", "openFile shows the Open Room dialog");
            std::string name = viewer.room ? viewer.room->name : "";
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            Check(name == "cc_a15" && viewer.screenIndex == 1, "openFile opens the chosen room at its screen: " + name);
            Check(viewer.controls.effectAInput->text == "7", "with its settings");
            const fs::path folder = RoomsFolder().parent_path() / "CC-Rooms";
            Check(viewer.lastOpenedFolder == folder, "and keeps its folder");
            Check(Config::Get("lastOpenedFolder") == folder.string(), "and stores lastOpenedFolder");
        });

    // Without a room the repeater still counts, and nothing changes.
    steps.push_back([=] {
        rain::Rain& viewer = *rain::app;
        viewer.UnloadRoom(false);
        before = viewer.paletteIndex;
        heldBefore = 0.0f;
        aim("panel2");
        press();
    });
    steps.push_back([] {});
    steps.push_back([=] {
        rain::Rain& viewer = *rain::app;
        const orv::sptr<rain::Button*> button = ButtonOf("panel2");
        Check(button->repeater.heldTime > heldBefore, "without a room the repeater runs");
        Check(!viewer.room && viewer.paletteIndex == before, "and nothing changes");
        release();
        Input::SetSource(nullptr);
        Orv::Quit();
    });
}

void ChildFrame() {
    if (frameTime > 0.0) Orv::deltaTime = frameTime;  // the injected frame time
    rain::FrameUpdate();
    ++frames;
    const int step = frames - 3;
    if (step >= 0 && size_t(step) < steps.size()) steps[size_t(step)]();
    if (frames > 200) Orv::Quit();  // never hang
}

int RunViewer(const std::string& argument) {
    // "<scenario>\n<demo folder>\n<argument>\n<argument>..."
    std::istringstream in(argument);
    std::string line;
    std::getline(in, scenario);
    std::getline(in, line);
    demoFolder = line;
    if (scenario == "display") DisplayScenario();
    if (scenario == "rooms") RoomsScenario();
    if (scenario == "hotreload") HotReloadScenario();
    if (scenario == "icons") IconsScenario();
    if (scenario == "buttons") ButtonsScenario();
    if (scenario == "underscores") UnderscoreRoomsScenario();
    return viewertest::RunViewerInChild(in, ChildFrame);
}

const bool registered = orv::test::RegisterChildEntry("viewer-run", RunViewer);

// ---- The parent --------------------------------------------------------------------------------

std::vector<std::string> CheckLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("CHECK ", 0) == 0) lines.push_back(line.substr(6));
    return lines;
}

class ViewerRun : public testing::Test {
protected:
    /// The viewer in a child beside the built pack, on a fresh demo folder, in a `width` x
    /// `height` window, started on the screen image `image` of the demo's world folder
    /// (ds_a01's first, as ./run.sh starts it).
    orv::test::ChildResult Run(const std::string& what, int width, int height,
                               const std::string& image = "ds-rooms/ds_a01_1.png") {
        fs::copy_file(orv::test::BuiltPackPath(), folder / "resources.grov");
        orv::test::WriteFile(folder / "config.ini", "vulkanValidationLayers = 1\nwindowRes_X = " + std::to_string(width) +
                                                        "\nwindowRes_Y = " + std::to_string(height) + "\n");
        const fs::path demo = folder / "demo-game";
        EXPECT_TRUE(demo::WriteDemoGame(demo));
        const fs::path imagePath = demo / "RainWorld_Data/StreamingAssets/world" / image;
        return orv::test::RunChild(folder.path, "viewer-run",
                                   what + "\n" + demo.string() + "\n" + imagePath.string() + "\n-rwpath=" + demo.string() + "/");
    }

    /// Every check passed, at least `expected` ran, and the run ended cleanly.
    static void ExpectChecksPassed(const orv::test::ChildResult& result, size_t expected) {
        const std::vector<std::string> checks = CheckLines(result.out);
        EXPECT_GE(checks.size(), expected) << result.out << result.err;
        for (const std::string& check : checks) EXPECT_EQ(check.substr(0, 1), "1") << check.substr(2);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.err.find("validation errors: 0"), std::string::npos) << result.err;
    }

    orv::test::BuildTreeFolder folder;
};

class RoomDisplayGpuTest : public ViewerRun {};
class DemoRoomsGpuTest : public ViewerRun {};
class HotReloadGpuTest : public ViewerRun {};
class IconsGpuTest : public ViewerRun {};
class ViewerButtonGpuTest : public ViewerRun {};
class UnderscoreRoomsGpuTest : public ViewerRun {};

TEST_F(RoomDisplayGpuTest, DsA01ShowsEveryProbeInItsPaletteColour) {
    const orv::test::ChildResult result = Run("display", 1200, 500);
    ExpectChecksPassed(result, 3 + demo::ScreenProbes().size() + 3);
}

TEST_F(DemoRoomsGpuTest, EveryRoomScreenAndPaletteShowsOrFailsCleanly) {
    const orv::test::ChildResult result = Run("rooms", 640, 360);
    ExpectChecksPassed(result, 20);
    size_t boxes = 0;
    for (size_t at = result.err.find("Failed to load room."); at != std::string::npos;
         at = result.err.find("Failed to load room.", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, 3u) << result.err;
}

TEST_F(HotReloadGpuTest, ChangedFilesReloadWhatTheyShow) {
    const orv::test::ChildResult result = Run("hotreload", 640, 360);
    ExpectChecksPassed(result, 10);
}

TEST_F(IconsGpuTest, IconsLandOnTheirTilesPassagesFlashAndWaterShows) {
    const orv::test::ChildResult result = Run("icons", 1200, 500);
    ExpectChecksPassed(result, 14);
}

TEST_F(ViewerButtonGpuTest, StepsRepeatWrapAndYieldToSlidersTogglesShowAurasOpenFileOpensARoom) {
    const orv::test::ChildResult result = Run("buttons", 1200, 500);
    ExpectChecksPassed(result, 34);
}

TEST_F(UnderscoreRoomsGpuTest, GateAndThreePieceRoomsOpenFromTheirImagesAndTheRoomCommand) {
    const orv::test::ChildResult result = Run("underscores", 640, 360, "gates/GATE_DS_CC_2.png");
    ExpectChecksPassed(result, 14);
    EXPECT_EQ(result.err.find("Failed to load room."), std::string::npos) << result.err;
}

}  // namespace
