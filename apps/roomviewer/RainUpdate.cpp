// The viewer's frame: keys, the room camera's size and projection, screen navigation with the
// mouse, the pointer tile, debug lines and watches, the palette controls, hot reload and the
// UI scale.
#include <cmath>
#include <string>
#include <system_error>

#include "apps/roomviewer/CommandLine.h"
#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/Slider.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/TextInput.h"
#include "apps/roomviewer/ViewMath.h"
#include "apps/roomviewer/ViewState.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/StringUtil.h"
#include "core/platform/PathResolver.h"
#include "devtools/DebugDraw.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Watch.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/memory/GpuMemory.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "render/VkRender.h"
#include "runtime/Input.h"
#include "runtime/WindowCallbacks.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"

namespace rain {

namespace {

namespace fs = std::filesystem;

// Layer mask given to panIcon while either pan button is held; it gets mask 0 otherwise.
constexpr uint64_t kUiLayer = 4;
constexpr float kNudge = 0.8f;       // world units the camera leans towards a neighbour
constexpr float kNudgeEdge = 0.8f;   // NDC beyond which it leans
constexpr float kSwitchEdge = 0.9f;  // NDC beyond which the screen switches
// Half width and half height of the orange rectangle that DrawDebugLines draws around cameraHome.
constexpr float kHalfFrameX = 34.16f, kHalfFrameY = 19.21f;

// Last-write time of a regular file (matched ignoring case); false for anything else and on
// file-system errors.
bool LastWrite(const fs::path& path, fs::file_time_type& time) {
    // The error_code overloads keep file-system failures from throwing. A failing is_regular_file
    // also returns false here.
    std::error_code error;
    const fs::path resolved = orv::ResolvePathCase(path);
    if (!fs::is_regular_file(resolved, error)) return false;
    // `time` is written even when this call fails, so callers must trust it only when the result
    // is true.
    time = fs::last_write_time(resolved, error);
    return !error;
}

// A file not there when recorded has no time; it counts as changed once it appears.
WatchedFile WatchFile(const fs::path& path) {
    // Starting at min() means any real write time compares later. A file that appears after
    // recording therefore reads as changed.
    WatchedFile watched{path, fs::file_time_type::min()};
    LastWrite(path, watched.lastWrite);
    return watched;
}

// A change only counts once the file has content, so an empty file does not trigger a reload.
bool NonEmpty(const fs::path& path) { return FileIsNonEmpty(orv::ResolvePathCase(path).string()); }

void ToggleFullscreen() {
    // Does nothing without a main window; otherwise flips fullscreen on window 0.
    if (Graphics::mainWindow) Orv::SetFullscreen(!Orv::GetFullscreen(0), 0);
}

void HandleKeys(Rain& v) {
    if (Input::GetKeyDown(Input::F11)) ToggleFullscreen();
    if (Input::GetKeyDown(Input::F12)) {
        v.showStats = !v.showStats;
        // Watches persist until cleared, so hiding the stats removes the values published so far.
        if (!v.showStats) orv::Debug::ClearWatches();
    }
    if (Input::GetKeyDown(Input::F1)) {
        v.showShortcutNetwork = !v.showShortcutNetwork;
        v.RefreshIconVisibility();
    }
    if (Input::GetKeyDown(Input::F2)) {
        v.showTileIcons = !v.showTileIcons;
        v.RefreshIconVisibility();
    }
    if (Input::GetKeyDown(Input::F3)) {
        v.showDebugLines = !v.showDebugLines;
        // DrawDebugLines only runs while the flag is set, so turning it off needs one clear here
        // or the last frame's lines stay.
        if (!v.showDebugLines) orv::Debug::ClearDraw();
    }
}

// Called every frame while showStats is set, refreshing each watch with this frame's render stats,
// FPS and VRAM figures.
void PublishRenderWatches() {
    const orv::RenderStats& stats = VkRender::GetRenderStats();
    orv::Debug::Watch(int32_t(uint32_t(stats.drawCalls)), "draw calls");
    orv::Debug::Watch(int32_t(uint32_t(stats.vertices)), "vertices");
    orv::Debug::Watch(stats.renderTimeMs, "Render Time (ms)");
    orv::Debug::Watch(int32_t(orv::Debug::GetFPS()), "FPS");
    orv::Debug::Watch(orv::StringUtil::FormatBytes(vk::GetVramAllocated(), 10000, 10000000, 10000000000),
                      "vram (Allocated)");
    orv::Debug::Watch(orv::StringUtil::FormatBytes(vk::GetVramInUse(), 10000, 10000000, 10000000000), "vram (in use)");
}

void DrawDebugLines(const Rain& v) {
    // The lines are rebuilt from scratch every frame.
    orv::Debug::ClearDraw();
    orv::Debug::SetColor(1, 0.5f, 0.2f, 1);
    const float x0 = v.cameraHome.x - kHalfFrameX, x1 = v.cameraHome.x + kHalfFrameX;
    const float y0 = v.cameraHome.y - kHalfFrameY, y1 = v.cameraHome.y + kHalfFrameY;
    orv::Debug::DrawLine(x0, y0, 0, x1, y0, 0);
    orv::Debug::DrawLine(x1, y0, 0, x1, y1, 0);
    orv::Debug::DrawLine(x1, y1, 0, x0, y1, 0);
    orv::Debug::DrawLine(x0, y1, 0, x0, y0, 0);
    // The rest outlines the room and its tile grid; without a room only the frame is drawn.
    if (!v.room) return;
    const float w = float(v.room->geometry.width), h = float(v.room->geometry.height);
    const auto line = [](float ax, float ay, float bx, float by) {
        // Tile rows grow along negative y, and lines shift by half a tile so they sit on tile
        // borders around integer centres. For example, x=2 becomes 1.5.
        orv::Debug::DrawLine(ax - 0.5f, ay + 0.5f, 0, bx - 0.5f, by + 0.5f, 0);
    };
    orv::Debug::SetColor(1, 1, 1, 1);
    line(w, 0, 0, 0);
    line(w, -h, 0, -h);
    line(0, -h, 0, 0);
    line(w, -h, w, 0);
    orv::Debug::SetColor(1, 1, 1, 0.05f);
    // One faint vertical per column: with w=3, x=0,1,2 draw at -0.5, 0.5 and 1.5; the right border
    // at 2.5 comes from the white outline.
    for (int i = 0; float(i) < w; ++i) line(float(i), -h, float(i), 0);
    // Rows run downward from 0: with h=2, j=0 and j=-1 are drawn.
    for (int j = 0; float(j) > -h; --j) line(w, float(j), 0, float(j));
}

void UpdateUiScale(Rain& v) {
    // Ctrl plus scroll wheel changes the user's scale factor.
    if (Input::GetKey(Input::LeftControl)) v.uiScale = ScrolledUiScale(v.uiScale, Input::GetScroll(0));
    // With no window or a zero height (minimised), the canvas keeps its previous scale.
    if (!Graphics::mainWindow || !(Graphics::mainWindow->pixelSize.y > 0.0f)) return;
    // Scales the user factor by window height over 1200 px. For example, uiScale 1.5 in a 600 px
    // tall window gives 0.75.
    const float target = v.uiScale * (Graphics::mainWindow->pixelSize.y / 1200.0f);
    // Only pushes a new scale when it differs from the current one.
    if (target != orv::Canvas::GetUiScale()) orv::Canvas::SetUiScale(target);
}

void SwitchAtEdges(Rain& v, const orv::Vector2& ndc) {
    // Each test reads the links of the screen shown at that moment; one switch per excursion.
    const auto test = [&](bool beyond, int32_t CameraLinks::*direction) {
        // A negative screenIndex becomes a huge size_t here and is skipped like any index past the
        // end.
        if (!beyond || size_t(v.screenIndex) >= v.cameraLinks.size()) return;
        const int32_t target = v.cameraLinks[size_t(v.screenIndex)].*direction;
        // -1 means no neighbour in that direction: nothing switches and the latch stays as it was.
        if (target == -1) return;
        if (!v.screenSwitchLatched) v.SetScreen(target);
        v.screenSwitchLatched = true;
    };
    test(ndc.x > kSwitchEdge, &CameraLinks::right);
    test(ndc.x < -kSwitchEdge, &CameraLinks::left);
    test(ndc.y > kSwitchEdge, &CameraLinks::up);
    test(ndc.y < -kSwitchEdge, &CameraLinks::down);
}

}  // namespace

void Rain::Update() {
    if (Input::GetKeyDown(Input::H) && uiCanvas) uiCanvas->SetVisible(!uiCanvas->IsVisible(), false);
    // The render target is resized first, so the pixel size read below already reflects this
    // frame's window.
    UpdateRenderTarget();
    controls.Update();
    // A newer room file reloads the room in place; a newer image for the current screen re-applies
    // that screen.
    if (room) CheckHotReload();

    const orv::Vector2Int size = roomCamera->GetPixelSize();
    const float width = ViewWidthFor(float(size.x), float(size.y));
    // A non-positive width (for instance from a zero-sized target) leaves both cameras' last
    // projection in place.
    if (width > 0.0f) {
        roomCamera->SetOrthographicSize(width, kRoomViewHeight, 1000.0f);
        uiCamera->SetOrthographicSize(width, kRoomViewHeight, 1000.0f);
    }

    // Drawn before HandleKeys, so an F3 press this frame clears the lines just drawn.
    if (showDebugLines) DrawDebugLines(*this);
    HandleKeys(*this);
    if (showStats) PublishRenderWatches();
    UpdateNavigation();

    const orv::Vector2 p = GetPointerTile();
    const orv::Vector2 uv = TileToScreenUV(p.x, p.y, false);
    if (const orv::sptr<orv::Material*> material = RoomMaterial(*this))
        material->SetPushConstantVector2("mousePos", neuronEnabled ? orv::Vector2(uv.x, 1 - uv.y)
                                                                   : orv::Vector2(0.0f, -999999.0f));
    if (room) {
        PulseIcons();
        // Icon pulses and the fixed step only run with a room loaded.
        FixedUpdate();
    }
    for (ShortcutNode& node : shortcutNodes) node.Update();
    for (ShortcutNode* node : shortcutEntrances) {
        // Hovered means within half a tile on both axes of the tile centre.
        const bool hovered = std::abs(float(node->x) - pointerTile.x) < 0.5f && std::abs(float(node->y) - pointerTile.y) < 0.5f;
        // Pulses only on the frame the pointer enters, because `hovered` remembers the previous
        // frame.
        if (hovered && !node->hovered) PulseShortcut(node->index, 1, 0.02f);
        node->hovered = hovered;
    }
    UpdateUiScale(*this);
}

void Rain::UpdateRenderTarget() {
    if (!Graphics::mainWindow || !roomCamera) return;
    orv::Vector2Int size;
    const orv::Vector2 window = Graphics::mainWindow->pixelSize;
    // The first blit stage follows filterEnabled every frame, even when no resize follows.
    if (roomCamera->blitChain.Count() > 0) roomCamera->blitChain.At(0).enabled = filterEnabled;
    if (!RoomRenderSize(window.x, window.y, filterEnabled, size)) return;  // minimised: keep the last
    const orv::Vector2Int current = roomCamera->GetPixelSize();
    // Resizes only when the size differs, so an unchanged window costs nothing.
    if (current.x != size.x || current.y != size.y) roomCamera->Resize(uint32_t(size.x), uint32_t(size.y));
}

void Rain::UpdateNavigation() {
    const orv::Vector2 ndc = Input::GetMouseNDC(0);
    // Mouse buttons 1 or 2 pan. While they are held, the pan icon is shown and edge leaning and
    // screen switching are active.
    panning = Input::GetMouseButton(1) || Input::GetMouseButton(2);
    if (panIcon) panIcon->layerMask = panning ? kUiLayer : 0;

    // The position is rebuilt from cameraHome every frame, so releasing the buttons drops any lean
    // at once.
    float x = cameraHome.x, y = cameraHome.y;
    if (panning && room && size_t(screenIndex) < cameraLinks.size()) {
        const CameraLinks& links = cameraLinks[size_t(screenIndex)];
        // Leans only towards a linked neighbour, one direction per axis. For example, ndc.x 0.85
        // with a right link gives home.x + 0.8. From 0.9 outward the screen also switches.
        if (ndc.x > kNudgeEdge && links.right != -1) x += kNudge;
        else if (ndc.x < -kNudgeEdge && links.left != -1) x -= kNudge;
        if (ndc.y > kNudgeEdge && links.up != -1) y += kNudge;
        else if (ndc.y < -kNudgeEdge && links.down != -1) y -= kNudge;
    }
    for (const orv::sptr<orv::Camera*>& camera : {roomCamera, uiCamera})
        if (camera) camera->SetPosition(x, y);

    // Releasing the latch before the switch test lets a pointer that came back inside re-arm
    // switching on the same frame.
    if (screenSwitchLatched && std::abs(ndc.x) < kSwitchEdge && std::abs(ndc.y) < kSwitchEdge) screenSwitchLatched = false;
    if (panning && room) SwitchAtEdges(*this, ndc);

    // Read after the cameras moved, so the tile matches what is shown this frame.
    pointerTile = GetPointerTile();
    // Pointer tiles count rows downward, so y is negated back to world space.
    if (panIcon) panIcon->SetPosition(pointerTile.x, -pointerTile.y);
    if (room && room->geometry.tiles) {
        // Rounds to the nearest tile (2.6 becomes 3), then clamps, so a pointer off the room reads
        // the nearest edge tile.
        const int tx = std::clamp(int(0.5f + pointerTile.x), 0, room->geometry.width - 1);
        const int ty = std::clamp(int(0.5f + pointerTile.y), 0, room->geometry.height - 1);
        hoveredTileFlags = int16_t(room->geometry.tiles[size_t(room->TileIndex(tx, ty))]);
    }
    if (showStats) {
        const orv::Vector2 p = GetPointerTile();
        orv::Debug::Watch(TileToScreenUV(p.x, p.y, false), "quad");
        orv::Debug::Watch(p, "world Pos");
    }
}

// World point under the mouse is the camera position plus NDC times half the orthographic size.
// For example, position x 10, width 40 and ndc.x 0.5 give 20. The y is negated so tile rows grow
// downward.
orv::Vector2 Rain::GetPointerTile() {
    if (!roomCamera) return {0, 0};
    const orv::Vector2 ndc = Input::GetMouseNDC(0);
    const orv::Vector3 ortho = roomCamera->GetOrthographicSize();
    const orv::Vector3 position = roomCamera->GetPosition();
    return {position.x + ndc.x * ortho.x / 2, -(position.y + ndc.y * ortho.y / 2)};
}

void Rain::RefreshIconVisibility() {
    for (const orv::sptr<Sprite*>& sprite : iconSprites) {
        const orv::sptr<orv::Renderer3D*> renderer = sprite->object->GetComponent<orv::Renderer3D>();
        if (!renderer) continue;
        // Checks pulses first, then isPath, then isTileIcon. Path sprites show exactly when the
        // shortcut network is hidden. Sprites with none of these flags are left as they are.
        if (sprite->pulses) renderer->SetEnabled(showShortcutNetwork);
        else if (sprite->isPath) renderer->SetEnabled(!showShortcutNetwork);
        else if (sprite->isTileIcon) renderer->SetEnabled(showTileIcons);
    }
}

// Slot i belongs to screen i: only the current screen's slider is drawn at full colour and drives
// the fade.
void PaletteControls::Update() {
    for (size_t i = 0; i < sliders.size(); ++i) {
        SliderSlot& slot = sliders[i];
        if (!slot.slider) continue;
        const bool shown = int(i) == owner->screenIndex;
        if (const orv::sptr<orv::Renderer2D*> track = slot.slider->track->GetComponent<orv::Renderer2D>())
            if (const orv::sptr<orv::Material*> material = track->GetMaterial())
                material->SetPushConstantColor("color", shown ? orv::Color(1, 1, 1, 1) : orv::Color(0.9f, 0.9f, 0.9f, 0.6f));
        slot.slider->Update(owner->activeSlider);
        const float v = slot.slider->GetValue();
        if (v != slot.value) {
            slot.value = v;
            // Other screens' sliders only record their value; it becomes the fade when that screen
            // is shown.
            if (shown) owner->SetFadeFactor(v);
        }
    }
    TextInput* boxes[] = {paletteInput, fadePaletteInput, effectAInput, effectBInput};
    int32_t after[4] = {};
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        // Returns before the palette check, so no box edit applies unless all four boxes exist.
        if (boxes[i] == nullptr) return;  // not built (a viewer without its UI)
        const int32_t before = ParseInt(boxes[i]->text);
        boxes[i]->Update();
        bool ok = false;
        after[i] = ParseInt(boxes[i]->text, &ok);
        // A box counts as changed only if its new text parses and differs from the value before
        // this frame's edit.
        changed = changed || (ok && after[i] != before);
    }
    // Sends all four box numbers together with the fade of the current screen's slider.
    if (changed) owner->SetPalette(after[0], after[1], GetSliderValue(owner->screenIndex), after[2], after[3]);
}

void Rain::CheckHotReload() {
    const fs::path geometry = roomBasePath.string() + ".txt";
    fs::file_time_type now;
    // Recording the times first keeps the same write from triggering a reload again next frame.
    if (LastWrite(geometry, now) && now > hotReload.roomFile.lastWrite && NonEmpty(geometry)) {
        RecordFileTimes();
        ViewState state;
        // Palette, effect numbers and slider values survive the reload through capture and restore
        // around LoadRoom.
        state.Capture(*this);
        LoadRoom(roomRequest.region, roomRequest.room, screenIndex, roomRequest.folder);
        state.Restore(*this);
        return;
    }
    // Only the current screen's image is checked; SetScreen re-applies it.
    if (ScreenImageChanged(screenIndex)) SetScreen(screenIndex);
}

void Rain::RecordFileTimes() {
    hotReload.screenImages.clear();
    // One entry per screen of the loaded room; with no room the list stays empty.
    for (int i = 0; room && i < room->screenCount; ++i) hotReload.screenImages.push_back(WatchFile(ScreenImagePath(i)));
    hotReload.roomFile = WatchFile(roomBasePath.string() + ".txt");
}

bool Rain::ScreenImageChanged(int screen) {
    const fs::path path = ScreenImagePath(screen);
    fs::file_time_type now;
    if (!LastWrite(path, now)) return false;
    // The first entry with this path decides. A path that was never recorded never reports a
    // change.
    for (const WatchedFile& watched : hotReload.screenImages) {
        if (watched.path != path) continue;
        if (watched.lastWrite < now && NonEmpty(path)) {
            // Re-records every file, so the same change is not reported twice.
            RecordFileTimes();
            return true;
        }
        return false;
    }
    return false;
}

void ViewState::Capture(const Rain& viewer) {
    paletteIndex = viewer.paletteIndex;
    fadePaletteIndex = viewer.fadePaletteIndex;
    const auto number = [](const TextInput* box) {
        bool ok = false;
        // A missing box or unparsable text stores 0.
        const int32_t value = box ? ParseInt(box->text, &ok) : 0;
        return ok ? value : 0;
    };
    effectA = number(viewer.controls.effectAInput);
    effectB = number(viewer.controls.effectBInput);
    sliderValues.clear();
    for (const SliderSlot& slot : viewer.controls.sliders) sliderValues.push_back(slot.value);
}

void ViewState::Restore(Rain& viewer) const {
    const int screen = viewer.screenIndex;
    const float fade = screen >= 0 && size_t(screen) < sliderValues.size() ? sliderValues[size_t(screen)] : 0.0f;
    // Indices were saved, so they are mapped back to palette numbers. The fade is the saved slider
    // of the current screen, or 0 if there is none.
    viewer.SetPalette(paletteRegistry.NumberAt(paletteIndex), paletteRegistry.NumberAt(fadePaletteIndex), fade, effectA,
                      effectB);
    std::vector<SliderSlot>& slots = viewer.controls.sliders;
    // Restores pairwise up to the shorter list; extra slots keep their values.
    for (size_t i = 0; i < std::min(slots.size(), sliderValues.size()); ++i) {
        slots[i].value = sliderValues[i];
        if (slots[i].slider) slots[i].slider->SetValue(sliderValues[i]);
    }
}

}  // namespace rain
