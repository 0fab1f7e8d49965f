// Room loading and display: opening and closing a room, showing one of its camera screens,
// and the coordinate rules the viewer shares (screen uv, safe tile lookup, screen links).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Golf.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomMaterial.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/Slider.h"
#include "apps/roomviewer/Sprite.h"
#include "apps/roomviewer/ViewMath.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "core/platform/MessageBox.h"
#include "core/platform/PathResolver.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Object3D.h"

namespace rain {

namespace {

namespace fs = std::filesystem;

// One camera screen: 1400 x 800 pixels of the screen image, 20 pixels a tile, 70 x 40 tiles.
constexpr int kTilePixels = 20;
// One camera screen in tiles, 1400 / 20 by 800 / 20. TileToScreenUV divides by these, so one
// screen spans uv 0 to 1.
constexpr float kScreenTilesX = 70.0f, kScreenTilesY = 40.0f;
// These divide a camera's pixel position into the shader's screenPan; for example, a camera at x
// 1366 gives a pan of 1.0.
constexpr float kPanDivisorX = 1366.0f, kPanDivisorY = 800.0f;

void SetWindowTitle(const std::string& title) {
    if (Graphics::mainWindow) Graphics::mainWindow->SetTitle(title);
}

// The error_code overloads return false on a filesystem error instead of throwing.
bool IsDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(orv::ResolvePathCase(path), error);
}

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The screen image at `path` as the room material shows it: bytes as stored (the shader reads
// the encoding), nearest, clamped. A missing image, or one that does not decode, is the
// placeholder.
orv::sptr<orv::Texture*> LoadScreenImage(const fs::path& path) {
    const fs::path resolved = orv::ResolvePathCase(path);
    // Missing files and decode failures both give the shared placeholder texture.
    if (!IsRegularFile(resolved)) return placeholderTexture;
    const uint8_t nearest = 0;
    const orv::TextureSettings settings{2, 2, 1, 0, 0, 0, 0, -1};
    if (orv::sptr<orv::Texture*> texture = orv::Resources::LoadDiskTexture(resolved, nearest, &settings))
        return texture;
    return placeholderTexture;
}


// Gate rooms ("gate_su_ds") lie in the game's one gates folder, not in a folder of region "gate".
bool IsGateRegion(const std::string& region) { return orv::StringUtil::ToLower(region) == "gate"; }

// Screen v far below every screen: the water of a failed load.
constexpr float kWaterOutOfSight = -900.0f;
// Tile level of a room without water, far below every screen.
constexpr int kNoWaterLevel = -9000;

// The water's level and shown points for camera screen `c`: two points a tile, counted from
// camera 0's left edge (integer divisions truncating toward zero).
void AimWater(Rain& v, const vrn::RoomCamera& c) {
    if (!v.water) return;
    const vrn::RoomGeometry& geometry = v.room->geometry;
    // Point offset of this screen. A camera at x 1400 with camera 0 at 0 gives 2 * (70 - 0) = 140,
    // and x -30 divides to -1, not -2.
    const int offset = 2 * (c.x / kTilePixels - geometry.cameras[0].x / kTilePixels);
    // A water level of -1 means no water and is replaced by kNoWaterLevel, far below every screen.
    const int level = geometry.waterLevel == -1 ? kNoWaterLevel : geometry.waterLevel;
    // The level counts tiles up from the bottom; it is turned into a tile row and then into the
    // shown screen's v.
    const float levelV = v.TileToScreenUV(0.0f, float(geometry.height - level) - 0.5f, false).y;
    const vrn::RoomSettings& settings = v.room->settings;
    v.water->Init(levelV, 0.0f, settings.waveAmplitude, settings.waveLength, geometry.waterInFront, offset);
}

}  // namespace

// The request is stored before any check, so it holds the last room asked for even when loading
// fails.
void Rain::LoadRoom(const std::string& region, const std::string& name, int screen, const fs::path& folder) {
    roomRequest = RoomRequest{region, name, screen, folder};
    if (!instance) {  // no game folder was found: nothing to read rooms from
        LogError("Failed to load Room : no game folder");
        return;
    }
    UnloadRoom(false);
    const orv::sptr<orv::Material*> material = RoomMaterial(*this);
    // UnloadRoom has just cleared golf, so here the ball quad is always parked far off screen.
    if (material && !golf) material->SetPushConstantVector2("golf_ballQuadPos", {-999.0f, -999.0f});

    room = new vrn::Room();
    // For example, region "su" and name "a01" give "su_a01"; an empty region leaves the name as it
    // is.
    const std::string fullName = region.empty() ? name : region + "_" + name;
    room->name = fullName;
    room->region = region;
    const std::string inputRoot = instance->inputRoot.string();
    if (folder.empty()) {
        if (IsGateRegion(region)) room->kind = vrn::RoomKind::Gate;
        const std::string roomFolder = inputRoot + "world/" + vrn::RoomKindFolder(room->kind, region);
        instance->useCustomFolder = false;
        roomBasePath = roomFolder + fullName;
        room->roomFolder = roomFolder;
        room->regionFolder = inputRoot + "world/" + region + "/";
    } else {
        instance->customFolder = folder;
        instance->useCustomFolder = true;
        roomBasePath = folder.string() + fullName;
        room->roomFolder = folder;
        // A custom folder's region folder is its sibling named after the region; if that is not a
        // directory, the custom folder itself is used.
        room->regionFolder = folder.string() + "../" + region + "/";
        if (!IsDirectory(room->regionFolder)) room->regionFolder = folder;
    }
    if (!region.empty()) instance->regionFolder = inputRoot + "world/" + region;

    // On failure, UnloadRoom(true) shows the placeholder, parks the water out of sight and shows
    // an error dialog.
    if (!room->LoadGeometry(*instance)) {
        LogError("Failed to load Room : " + room->name);
        UnloadRoom(true);
        return;
    }
    if (room->geometry.cameras.empty()) {
        // Nothing to show: every screen operation needs a camera.
        LogError("Failed to load Room : " + room->name + " (it has no cameras)");
        UnloadRoom(true);
        return;
    }
    // Icons come before the settings because SetPalette, reached through ReloadSettings, recolours
    // the shortcut nodes that BuildIcons creates.
    BuildIcons();
    // UnloadRoom destroyed the sliders, so this first fade factor is 0 until SetScreen applies the
    // screen's slider value.
    ReloadSettings();
    if (material) material->SetPushConstantFloat("clouds", room->settings.clouds);
    if (water) water->SetPointCount(WaterPointCount(room->geometry.width));
    LinkCameras();
    // This must come before BuildSliders, which sizes the sliders from it, and before SetScreen,
    // whose image path is clamped by it.
    room->screenCount = int32_t(room->geometry.cameras.size());
    controls.BuildSliders();
    SetScreen(screen);
    SetWindowTitle(windowTitle + " - " + fullName);
    RecordFileTimes();
    if (golfEnabled) {  // nothing in the viewer sets it: the game stays dormant
        golf = orv::sptr<Golf*>(new Golf());
        golf->Init(this);
    }
}

// Drops every per-room object and index. Only a failed load also resets the room material and the
// water and shows an error dialog.
void Rain::UnloadRoom(bool failed) {
    if (golf) golf.Destroy();
    golf = nullptr;
    activeSlider = nullptr;
    // BuildIcons asserts that this list and the nodes are empty, since plan index i becomes sprite
    // i.
    iconSprites.clear();
    cameraLinks.clear();
    shortcutEntrances.clear();
    shortcutNodes.clear();
    screenIndex = 0;
    nodeTree.Clear();
    room = nullptr;
    controls.DestroySliders();
    SetWindowTitle(windowTitle);
    hotReload.screenImages.clear();
    hotReload.roomFile = WatchedFile{};
    if (instance) {
        instance->regionFolder.clear();
        instance->customFolder.clear();
    }
    if (!failed) return;
    if (const orv::sptr<orv::Material*> material = RoomMaterial(*this)) {
        material->SetTexture("mainTex", placeholderTexture, true);
        material->SetPushConstantFloat("clouds", 0.0f);
    }
    if (water) water->Init(kWaterOutOfSight, 0, 0, 0, false, 0);
    Platform::ShowError("Failed to load room.", windowTitle);
}

// Needs a loaded room and a game instance; both are dereferenced without checks.
void Rain::ReloadSettings() {
    room->LoadSettings(*instance);
    const vrn::RoomSettings& settings = room->settings;
    fadePaletteIndex = settings.fadePalette;
    // The fade factor is the current screen's slider value, which is 0 while no sliders exist.
    SetPalette(settings.palette, settings.fadePalette, controls.GetSliderValue(screenIndex), settings.effectColorA,
               settings.effectColorB);
}

// Clamps the screen into the room's screens and numbers images from 1. Screen 2 of base .../su_a01
// gives .../su_a01_3.png; with no room, every screen maps to _1.
fs::path Rain::ScreenImagePath(int screen) {
    const int last = room ? std::max(room->screenCount, 1) - 1 : 0;
    const int clamped = std::clamp(screen, 0, last);
    return roomBasePath.string() + "_" + std::to_string(clamped + 1) + ".png";
}

// Needs a room with at least one camera, which LoadRoom checks before calling it.
void Rain::SetScreen(int screen) {
    const std::vector<vrn::RoomCamera>& cameras = room->geometry.cameras;
    // Only indexes of real cameras are shown: navigation, reloads and golf pass what they have.
    screenIndex = std::clamp(screen, 0, int(cameras.size()) - 1);
    const vrn::RoomCamera& c = cameras[size_t(screenIndex)];

    screenTexture = LoadScreenImage(ScreenImagePath(screenIndex));
    const orv::sptr<orv::Material*> material = RoomMaterial(*this);
    if (material) {
        material->SetTexture("mainTex", screenTexture, false);
        material->SetPushConstantVector2("screenPan", {float(c.x) / kPanDivisorX, float(c.y) / kPanDivisorY});
    }

    // Tile coordinates of the screen centre: the camera's pixel position plus half the 1400 x 800
    // image, in tiles, less half a tile. A camera at (0, 0) gives (34.5, 19.5); y is negated when
    // placing objects.
    const float cx = float(c.x + 700) / kTilePixels - 0.5f;
    const float cy = float(c.y + 400) / kTilePixels - 0.5f;
    if (roomPlane) roomPlane->SetPosition(cx, -cy);
    if (roomCamera) roomCamera->SetPosition(cx, -cy);
    if (uiCamera) uiCamera->SetPosition(cx, -cy);
    cameraHome = roomCamera ? roomCamera->GetPosition() : orv::Vector3(cx, -cy, cameraHome.z);

    if (material) material->SetPushConstantFloat("voidFadeIntensity", VoidFadeIntensity(cameras, size_t(screenIndex)));
    AimWater(*this, c);

    // BuildSliders makes one slider per camera. Before it has run, this logs a warning and keeps
    // the factor already set.
    if (size_t(screenIndex) < controls.sliders.size()) {
        SetFadeFactor(controls.sliders[size_t(screenIndex)].value);
    } else {
        LogWarning("Tried to load fade palette from out of bounds screen ( " + std::to_string(screenIndex) + " of " +
                   std::to_string(int(controls.sliders.size()) - 1) + " )");
    }
    if (golf) golf->NoteScreen(screenIndex);
}

// Links each camera to nearby ones within 1700 x 1100 pixels. A neighbour 600 or more across and
// under 400 up or down is left or right; otherwise one under 700 across is up or down. For
// example, dx 1400, dy 0 links right, and dx 650, dy 500 links down. A later camera overwrites an
// earlier one in the same direction.
void Rain::LinkCameras() {
    cameraLinks.clear();
    const std::vector<vrn::RoomCamera>& cameras = room->geometry.cameras;
    for (size_t i = 0; i < cameras.size(); ++i) {
        CameraLinks links;
        for (size_t j = 0; j < cameras.size(); ++j) {
            if (j == i) continue;
            const int dx = cameras[j].x - cameras[i].x;
            const int dy = cameras[j].y - cameras[i].y;
            if (std::abs(dx) > 1700 || std::abs(dy) > 1100) continue;
            if (std::abs(dx) >= 600 && std::abs(dy) < 400) {
                (dx <= 0 ? links.left : links.right) = int32_t(j);
            } else if (std::abs(dx) < 700) {
                (dy <= 0 ? links.up : links.down) = int32_t(j);
            }
        }
        cameraLinks.push_back(links);
    }
}

// Computes u = (x + 0.5 - c.x / 20) / 70 and v = (39.5 - y + c.y / 20) / 40. For a camera at (0,
// 0), tile (34.5, 19.5) maps to (0.5, 0.5), the screen centre. firstCamera measures from camera 0
// instead of the shown camera.
orv::Vector2 Rain::TileToScreenUV(float x, float y, bool firstCamera) {
    if (!room || room->geometry.cameras.empty()) return {0.0f, 0.0f};
    const std::vector<vrn::RoomCamera>& cameras = room->geometry.cameras;
    // A stale or negative screen index is clamped onto a real camera.
    const size_t shown = std::min(size_t(std::max(screenIndex, 0)), cameras.size() - 1);
    const vrn::RoomCamera& c = cameras[firstCamera ? 0 : shown];
    const float height = float(room->geometry.height);
    const float u = (x + 0.5f - float(c.x) / kTilePixels) / kScreenTilesX;
    const float v = ((height - 1.0f) - ((height - 40.0f) + (y - 0.5f) - float(c.y) / kTilePixels)) / kScreenTilesY;
    return {u, v};
}

int Rain::GetTileFlags(int x, int y) {
    const vrn::RoomGeometry& geometry = room->geometry;
    // Outside the room, or with no tile data, this returns 0xFFFF, a value with all low sixteen
    // bits set. It needs a loaded room.
    if (x < 0 || x >= geometry.width || y < 0 || y >= geometry.height || !geometry.tiles) return 0xFFFF;
    return geometry.tiles[size_t(room->TileIndex(x, y))];
}

}  // namespace rain
