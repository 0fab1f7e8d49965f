// The viewer object's making and unmaking: the start-up sequence and the shutdown.
#include <string>

#include "apps/roomviewer/CommandLine.h"
#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/RoomChoice.h"
#include "apps/roomviewer/ShortcutNode.h"
#include "apps/roomviewer/TexAtlas.h"
#include "apps/roomviewer/TextInput.h"
#include "apps/roomviewer/ViewerButton.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/Water.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/platform/PathResolver.h"
#include "devtools/CommandConsole.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "ui/FontRenderer.h"
#include "ui/UI.h"

namespace rain {

namespace {

// The room view: one camera screen of 1366 x 768 pixels at 20 pixels a tile, the camera 10
// units in front of the plane.
constexpr float kViewWidth = 68.3f, kViewHeight = 38.4f, kViewDepth = 1000.0f;
constexpr float kCameraZ = 10.0f;
// Clear modes: which passes a camera records. The room camera draws its 3D pass only; the UI
// camera draws the pan icon (3D) and then the canvas (2D) over the room.
constexpr uint8_t kPasses3D = 2;
constexpr uint8_t kPasses3DThen2D = 0;
constexpr uint64_t kUiLayer = 4;     // drawn only by the UI camera
constexpr float kUiScaleMin = 0.4f, kUiScaleMax = 3.0f, kUiScaleDefault = 1.0f;

// Read at start and again at shutdown, where the scale is written back only when it differs from
// this stored value.
float StoredUiScale() {
    return Config::GetFloat("rainViewerUiScale", kUiScaleMin, kUiScaleMax, kUiScaleDefault);
}

/// A quad renderer with `material` on `object`.
void AddQuad(const orv::sptr<orv::Object3D*>& object, orv::Material* material) {
    orv::sptr<orv::Renderer3D*> renderer = object->AddComponent<orv::Renderer3D>();
    renderer->SetMaterial(orv::sptr<orv::Material*>(material));
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
}

void MakeRoomCamera(Rain& viewer) {
    // A fixed 1366 x 768 target with auto-resize off, matching the 68.3 x 38.4-unit view at 20
    // pixels a unit.
    viewer.roomCamera = orv::Camera::Create(1366, 768, 0);
    orv::Camera& camera = *viewer.roomCamera.Get();
    camera.SetAutoResize(false);
    camera.clearColor = orv::Color(0, 0, 0, 1);
    camera.SetClearColor(camera.clearColor);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kViewWidth, kViewHeight, kViewDepth);
    camera.clearMode = kPasses3D;
    camera.SetRenderTargetWindow(0);
    camera.SetPositionZ(kCameraZ);
    // Recorded after the depth is set; SetScreen later moves the home onto each screen's centre.
    viewer.cameraHome = camera.GetPosition();
    Orv::mainCamera = viewer.roomCamera;
}

void MakeUiCamera(Rain& viewer) {
    // Unlike the room camera, this one follows the window size, and its layer mask limits it to
    // kUiLayer objects.
    viewer.uiCamera = orv::Camera::Create(1920, 1080, 0);
    orv::Camera& camera = *viewer.uiCamera.Get();
    camera.SetAutoResize(true);
    camera.SetRenderTargetWindow(0);
    camera.renderOrder = 1.0f;  // after the room camera (order 0)
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kViewWidth, kViewHeight, kViewDepth);
    camera.clearMode = kPasses3DThen2D;
    camera.SetPositionZ(kCameraZ);
    camera.SetLayerMask(kUiLayer);
}

void MakeRoomPlane(Rain& viewer) {
    // The room plane sits at z -5 with one screen's size. Its material is bound to the water's
    // buffer, so the water must exist before this runs.
    viewer.roomPlane = orv::Object3D::Create("roomPlane");
    viewer.roomPlane->SetPositionZ(-5);
    viewer.roomPlane->SetScale(70, 40, 1);  // one camera screen: 70 x 40 tiles
    orv::Material* material = new orv::Material(Graphics::AddPipelineOnce("room", "room", nullptr));
    material->SetBuffer("waterBuffer", viewer.water->buffer.GetBuffer());
    AddQuad(viewer.roomPlane, material);
}

void MakeIcons(Rain& viewer) {
    const orv::TextureSettings clampNoCopy{2, 2, 1, 0, 0, 0, 0, -1};
    orv::sptr<orv::Texture*> texture = orv::Resources::LoadTexture("icons.png", 0, &clampNoCopy);
    // Without its image the viewer runs on with no icons (the loader has logged why).
    if (texture) viewer.iconAtlas = new TexAtlas(texture, 16, 16);  // 16 x 16-pixel cells
    orv::PipelineSettings blended;
    blended.alphaBlend = 1;
    blended.depthWrite = 0;
    // The icon material is made even without the atlas image. BuildIcons needs both, so a missing
    // image only means no icons.
    viewer.iconMaterial = new orv::Material(Graphics::AddPipelineOnce("icon", "icon", &blended));
    viewer.iconMaterial->SetTexture("mainTex", texture, true);
}

void MakeUi(Rain& viewer) {
    // The new canvas is made while the UI camera's canvas is bound, then bound itself before the
    // UI loads.
    Orv::BindCanvas(viewer.uiCamera->GetCanvas());
    viewer.uiCanvas = orv::Canvas::Create(1, -1, -1);
    viewer.uiCanvas->layerMask = kUiLayer;
    Orv::BindCanvas(viewer.uiCanvas);
    viewer.ui = new orv::UI();
    viewer.ui->LoadFromString(orv::Resources::LoadText("ui.txt"), {});
}

/// Position of "toggleNeuron" in buttonElements: made after the labels, the others before.
constexpr size_t kToggleNeuron = 10;
static_assert(buttonElements[kToggleNeuron].id == Button::ToggleNeuron);

/// The panel's buttons [first, last) of buttonElements, in their order.
void MakeButtons(Rain& viewer, size_t first, size_t last) {
    // Makes buttons in table order. Start calls it twice so the labels are looked up between the
    // two groups.
    for (size_t i = first; i < last; ++i) MakeButton(*viewer.ui, buttonElements[i]);
}

// A missing element is logged and gives an empty label, so the label fields may be null after
// start-up.
orv::sptr<orv::FontRenderer*> LabelOf(Rain& viewer, const std::string& element) {
    orv::sptr<orv::Object2D*> object = viewer.ui->GetElement(element);
    if (!object) {
        LogError("ui.txt has no element '" + element + "'.");
        return {};
    }
    return object->GetComponent<orv::FontRenderer>(0);
}

void FindLabels(Rain& viewer) {
    viewer.paletteLabel = LabelOf(viewer, "txt_palette");
    viewer.fadePaletteLabel = LabelOf(viewer, "txt_fadePalette");
    viewer.effectALabel = LabelOf(viewer, "txt_effectA");
    viewer.effectBLabel = LabelOf(viewer, "txt_effectB");
}

/// One number box under the label element `label`, taking whole numbers in [min, max].
TextInput* MakeNumberBox(Rain& viewer, const std::string& label, int maxLength, int min, int max) {
    auto* input = new TextInput(0.15f, 0.07f, 1, TextInput::WholeNumber);
    input->maxLength = maxLength;
    // Without the label element the box stays unparented, and the local position below is then not
    // relative to a label.
    if (orv::sptr<orv::Object2D*> parent = viewer.ui->GetElement(label)) input->box->GetTransform2D().SetParent(parent);
    input->box->GetTransform2D().SetUiLocalPosition(1.5f, -0.1f);
    input->SetRange(min, max);
    return input;
}

void MakeNumberBoxes(Rain& viewer) {
    // Palette numbers may be any non-negative int (ten digits fit INT_MAX); effect indexes go up
    // to 21, the same bound SetPalette clamps to.
    constexpr int kPaletteMax = 2147483647, kEffectMax = 21;  // 22 rows in the effect table
    viewer.controls.paletteInput = MakeNumberBox(viewer, "txt_palette", 10, 0, kPaletteMax);
    viewer.controls.fadePaletteInput = MakeNumberBox(viewer, "txt_fadePalette", 10, 0, kPaletteMax);
    viewer.controls.effectAInput = MakeNumberBox(viewer, "txt_effectA", 4, 0, kEffectMax);
    viewer.controls.effectBInput = MakeNumberBox(viewer, "txt_effectB", 4, 0, kEffectMax);
}

void MakeFilterPass(Rain& viewer) {
    Orv::BindCanvas(viewer.roomCamera->GetCanvas());
    viewer.roomCamera->blitChain.Add(orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("blit_empty"))));
}

void MakePanIcon(Rain& viewer) {
    // The pan icon is on kUiLayer, so only the UI camera draws it, at z -2, between the room plane
    // at -5 and the cameras at 10.
    viewer.panIcon = orv::Object3D::Create("unnamed object");
    viewer.panIcon->layerMask = kUiLayer;
    viewer.panIcon->SetPositionZ(-2);
    viewer.panIcon->SetScale(2, 2);
    const orv::TextureSettings defaults{0, 0, 1, 1, 0, 0, 1, -1};
    auto* material = new orv::Material(Graphics::spritePipeline);
    material->SetTexture("mainTex", orv::Resources::LoadTexture("pan_camera.png", 0, &defaults), true);
    AddQuad(viewer.panIcon, material);
}

void LoadNoiseTexture(Rain& viewer) {
    const std::filesystem::path path = orv::ResolvePathCase(viewer.instance->inputRoot.string() + "palettes/noise.png");
    std::error_code error;
    // Without the noise image, the room material gets no noiseTex and start-up continues.
    if (!std::filesystem::exists(path, error)) {
        LogError("Coudl not find noise texture");
        return;
    }
    const orv::TextureSettings repeat{0, 0, 1, 0, 0, 0, 0, -1};
    // The room plane's first renderer is the one AddQuad gave it.
    orv::sptr<orv::Material*> material = viewer.roomPlane->GetComponent<orv::Renderer3D>(0)->GetMaterial();
    if (material) material->SetTexture("noiseTex", orv::Resources::LoadDiskTexture(path, 1, &repeat), false);
}

/// The room of the command line's screen image, else a random one of the sample list.
void OpenFirstRoom(Rain& viewer, const CommandLineOptions& options) {
    std::string region, room;
    std::filesystem::path folder;
    int32_t screen = 0;
    // A room file that names no room falls through to a random sample room on screen 0.
    if (!options.roomFile.empty()) ParseRoomImagePath(options.roomFile, region, room, folder, screen);
    if (!room.empty()) {
        viewer.LoadRoom(region, room, screen, folder);
        return;
    }
    PickRandomRoom(region, room);
    viewer.LoadRoom(region, room, 0, {});
}

/// The command line's palettes, the missing ones taken from what is shown and from the room.
void ApplyPaletteOptions(Rain& viewer, const CommandLineOptions& options) {
    // Does nothing unless a palette, fade palette or effect index was given; a fade factor alone
    // changes nothing.
    if (options.palette == -1 && options.fadePalette == -1 && options.effectA == -1 && options.effectB == -1) return;
    // A missing palette keeps what is shown, read back through the registry position SetPalette
    // recorded.
    const int palette = options.palette != -1 ? options.palette : paletteRegistry.NumberAt(viewer.paletteIndex);
    const int fade = options.fadePalette != -1 ? options.fadePalette : paletteRegistry.NumberAt(viewer.fadePaletteIndex);
    // Without a command-line factor, the fade is 0.5, not the slider's value.
    const float factor = options.fadeFactor != -1.0f ? options.fadeFactor : 0.5f;
    const vrn::RoomSettings* settings = viewer.room ? &viewer.room->settings : nullptr;
    // A missing effect index comes from the room's settings, or is 0 with no room loaded.
    const int effectA = options.effectA != -1 ? options.effectA : (settings ? settings->effectColorA : 0);
    const int effectB = options.effectB != -1 ? options.effectB : (settings ? settings->effectColorB : 0);
    viewer.SetPalette(palette, fade, factor, effectA, effectB);
}

}  // namespace

// controls gets this viewer as its owner; BuildSliders reads the room and UI through it.
Rain::Rain() : controls(this), nodeTree({-100, -100, -100}, {100, 100, 100}, 10) {}

// Shutdown normally runs DeleteInputs and DestroySliders first. DestroySliders clears its list, so
// the second call deletes no sliders.
Rain::~Rain() {
    controls.DeleteInputs();
    controls.DestroySliders();
}

// The order carries dependencies. Water comes before the room plane that binds its buffer, the UI
// camera before the UI made on its canvas, and the UI before buttons, labels and number boxes. The
// game folder comes before the content, the noise texture and the first room.
void Rain::Start() {
    uiScale = StoredUiScale();                                       // 1
    orv::CommandConsole::AddCommand("room <name>", RoomCommand, "");  // 2
    MakeRoomCamera(*this);                                           // 3
    MakeUiCamera(*this);                                             // 4
    water = new Water();                                             // 5
    MakeRoomPlane(*this);                                            // 6, 7
    MakeIcons(*this);                                                // 8, 9
    MakeUi(*this);                                                   // 10, 11
    MakeButtons(*this, 0, kToggleNeuron);                            // 12
    FindLabels(*this);                                               // 13
    MakeButtons(*this, kToggleNeuron, kToggleNeuron + 1);            // 14
    MakeNumberBoxes(*this);                                          // 15
    MakeFilterPass(*this);                                           // 16
    MakePanIcon(*this);                                              // 17
    const CommandLineOptions options = ParseCommandLine(*this);      // 18
    // Returning here leaves the viewer without content or a room.
    if (!options.gameFolderSet && !FindGameFolder()) return;         // 19: cancelled, quitting
    LoadContentSources(gameFolder.string() + "RainWorld_Data/StreamingAssets/");  // 20
    LoadNoiseTexture(*this);                                         // 21
    OpenFirstRoom(*this, options);                                   // 22
    // Runs after the first room so missing values can come from its settings and current palettes.
    ApplyPaletteOptions(*this, options);                             // 23
}

void Rain::Shutdown() {
    // Golf is dropped before UnloadRoom, so that call finds nothing to destroy.
    golf = nullptr;                                                  // 1
    paletteLabel = nullptr;                                          // 2
    fadePaletteLabel = nullptr;
    effectALabel = nullptr;
    effectBLabel = nullptr;
    // Clears the room, the sliders and the window title without the error dialog.
    UnloadRoom(false);                                               // 3
    controls.DeleteInputs();                                         // 4
    // The scale is written to the config only when it differs from the stored value.
    if (uiScale != StoredUiScale())                                  // 5
        Config::Set("rainViewerUiScale", std::to_string(uiScale));   // fixed, six decimals
}

}  // namespace rain
