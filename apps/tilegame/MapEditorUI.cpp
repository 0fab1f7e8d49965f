// The map editor's screen: the editor canvas with its markup and button, and the tile menu.
#include <cfloat>

#include "apps/tilegame/Button.h"
#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/MapEditor.h"
#include "apps/tilegame/Tile.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Camera.h"
#include "scene/Canvas.h"
#include "scene/Object2D.h"
#include "scene/Transform2D.h"
#include "ui/UI.h"
#include "ui/UIEventListener.h"

namespace tq {

namespace {

constexpr const char* kMarkupFile = "ui/editor/ui.txt";
constexpr const char* kTileButton = "button_tile";
// Icon layout, UI units: spacing, first centre from the canvas's left edge and below its top.
constexpr float kIconStep = 0.25f;
constexpr double kFirstIconX = 0.5, kFirstIconY = -0.225;
constexpr float kPreviewScale = 0.17f;
constexpr float kIconZ = -5.0f;

// A canvas of the tile menu's kind (height from the camera, width cropped) under `parent`.
orv::sptr<orv::Canvas*> ChildCanvas(const orv::sptr<orv::Canvas*>& parent, const char* name) {
    // The parent is bound while the child is created and stays bound on return; Load rebinds
    // afterwards.
    Orv::BindCanvas(parent);
    orv::sptr<orv::Canvas*> canvas = orv::Canvas::Create(uint8_t(orv::CanvasScalingMode::Stretch_Y_Crop_X), -1, -1);
    canvas->GetName() += name;
    parent->AddChildCanvas(canvas);
    return canvas;
}

// The preview part `part` of the chunk mesh templates as mesh vertices with `normal`, appended
// to `vertices` and `indices`.
void AppendPart(Chunk::Part part, const orv::Vector3& normal, std::vector<orv::Vertex>& vertices,
                std::vector<uint32_t>& indices) {
    const Chunk::MeshPart& source = Chunk::meshParts[part];
    // Source indices count from the part's own first vertex, so they are shifted by the vertices
    // already appended: if the top part has four vertices, the south part's index 0 becomes 4.
    const uint32_t base = uint32_t(vertices.size());
    for (const Chunk::Vertex& v : source.vertices) vertices.emplace_back(v.position, v.uv, normal);
    for (const uint32_t index : source.indices) indices.push_back(base + index);
}

// A face region, or the zero quad where a texture has none.
orv::UVQuad Region(const orv::UVQuad* region) { return region ? *region : orv::UVQuad{}; }

// Creates the mesh only when it is empty, so later calls overwrite the existing mesh's vertices
// and indices.
void FillMesh(orv::sptr<orv::Mesh*>& mesh, const std::vector<orv::Vertex>& vertices,
              const std::vector<uint32_t>& indices) {
    if (!mesh) mesh = orv::sptr<orv::Mesh*>(new orv::Mesh());
    mesh->CopyVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->CopyIndices(indices.data(), uint32_t(indices.size()));
    mesh->Apply(true);
}

}  // namespace

MapEditor::UI::~UI() {
    // The icons' listeners call back into this screen: they go with it.
    DestroyMenuObjects();
    // The preview templates go after the icons that were built from copies of them.
    if (wallPreview) wallPreview.Destroy();
    if (floorPreview) floorPreview.Destroy();
}

void MapEditor::UI::Load() {
    iconFrame = orv::Resources::LoadTexture("ui/editor/iconframe_empty.png", 0, nullptr);
    if (!iconFrame) LogError("The tile menu's frame picture 'ui/editor/iconframe_empty.png' could not be loaded.");
    // Remembered so that the binding in place before Load is restored at the end.
    const orv::sptr<orv::Canvas*> previous = Orv::GetBoundCanvas();
    if (!uiCamera || !uiCamera->GetCanvas()) {
        LogError("The map editor's screen needs the UI camera's canvas: it is not built.");
        // Without the UI camera's canvas nothing is built: tilesCanvas stays empty, so Update and
        // PopulateTileMenu do nothing.
        return;
    }
    canvas = ChildCanvas(uiCamera->GetCanvas(), "tq editor canvas");
    tilesCanvas = ChildCanvas(canvas, "tq editor canvas [ tiles ]");
    // The UserInterface base and the markup load into the editor canvas, not into the tile menu's.
    Orv::BindCanvas(canvas);
    UserInterface::Load();
    markup = orv::sptr<orv::UI*>(new orv::UI());
    markup->LoadFromString(orv::Resources::LoadText(kMarkupFile), {});
    if (orv::sptr<orv::Object2D*> element = markup->GetElement(kTileButton)) {
        element->AddComponent<orv::UIEventListener>();
        auto button = element->AddComponent<Button>();
        button->action = [] { LogSuccess("skibidi"); };
        button->InitButton();
    } else {
        LogError(std::string("The map editor's markup '") + kMarkupFile + "' has no element \"" + kTileButton +
                 "\": the editor goes on without its button.");
    }
    // The previews are built before the menu, which copies them for each wall or floor tile.
    BuildPreviewMeshes();
    PopulateTileMenu();
    // PopulateTileMenu ends with the bound canvas cleared; this restores the one saved at the
    // start.
    Orv::BindCanvas(previous);
}

void MapEditor::UI::BuildPreviewMeshes() {
    std::vector<orv::Vertex> vertices;
    std::vector<uint32_t> indices;
    // Top, +y (south), -x (west), +x (east): the face order Tile::MakePreviewMesh fills.
    AppendPart(Chunk::partTop, {0, 1, 0}, vertices, indices);
    AppendPart(Chunk::partSouth, {0, 0, 1}, vertices, indices);
    AppendPart(Chunk::partWest, {-1, 0, 0}, vertices, indices);
    AppendPart(Chunk::partEast, {1, 0, 0}, vertices, indices);
    FillMesh(wallPreview, vertices, indices);
    vertices.clear();
    indices.clear();
    AppendPart(Chunk::partFloor, {0, 1, 0}, vertices, indices);
    FillMesh(floorPreview, vertices, indices);
}

orv::Vector2 MapEditor::UI::IconPosition(int32_t index, float canvasWidth) {
    int32_t col = 0, row = 0;
    // Walks the icons before index one by one, so each row's length depends on canvasWidth alone.
    for (int32_t i = 0; i < index; ++i) {
        ++col;
        // Wrap when the next icon's right edge (its centre plus half a step) passes the width.
        if (float(col) * kIconStep + 0.625f > canvasWidth) {
            // Example for width 1.0: index 1 sits at col 1 (0.25 + 0.625 = 0.875 fits); index 2
            // wraps because 0.5 + 0.625 = 1.125 > 1.0, landing at col 0, row 1, centre (0.5,
            // -0.475).
            col = 0;
            ++row;
        }
    }
    return {float(double(float(col) * kIconStep) + kFirstIconX), float(double(-float(row) * kIconStep) + kFirstIconY)};
}

orv::Color MapEditor::UI::FrameColor(int32_t index) const {
    const bool primary = index == primaryIndex, secondary = index == secondaryIndex;
    if (primary && secondary) return kBothColor;
    if (primary) return kPrimaryColor;
    if (secondary) return kSecondaryColor;
    return kWhite;
}

void MapEditor::UI::PopulateTileMenu() {
    // icons is rebuilt from scratch on each call, but the selection indices are kept, so
    // FrameColor below restores their colours on the new frames.
    icons.clear();
    icons.reserve(Tile::tileList.size());
    // Without a tile-menu canvas icons stays empty, so Select and Recolor ignore every index.
    if (!tilesCanvas) return;
    DestroyMenuObjects();
    Orv::BindCanvas(tilesCanvas);
    // One material, white and textured with the chunk atlas, is shared by every preview.
    orv::sptr<orv::Material*> previewMaterial(new orv::Material(Graphics::GetPipeline(".engine/color_sprite")));
    previewMaterial->SetPushConstantColor("color", kWhite);
    if (Chunk::atlasTexture) previewMaterial->SetTexture("mainTex", Chunk::atlasTexture, true);
    const float width = tilesCanvas->GetUnitSize().x;
    for (size_t i = 0; i < Tile::tileList.size(); ++i) {
        const Tile& tile = Tile::tileList[i];
        orv::sptr<orv::Mesh*> mesh;
        orv::Vector3 rotation{0, 0, 0};
        if (tile.kind == Tile::Wall) {
            // Each wall icon gets its own copy of the template, so MakePreviewMesh can set this
            // tile's face regions without changing the template.
            mesh = orv::sptr<orv::Mesh*>(new orv::Mesh(*wallPreview));
            // Walls are turned -90 degrees about y; floors are tilted 45 degrees about x.
            rotation = {0, -90, 0};
            Tile::MakePreviewMesh(mesh, Region(tile.tex->GetTop(nullptr, 0)), Region(tile.tex->GetSouth(nullptr)),
                                  Region(tile.tex->GetWest(nullptr)), Region(tile.tex->GetEast(nullptr)));
        } else if (tile.kind <= Tile::Void) {
            mesh = orv::sptr<orv::Mesh*>(new orv::Mesh(*floorPreview));
            rotation = {45, 0, 0};
            Tile::MakePreviewMesh(mesh, Region(tile.tex->GetTop(nullptr, 0)), {}, {}, {});
        }

        orv::sptr<orv::Object2D*> frame = orv::Object2D::CreateSprite({});
        orv::Renderer2D* frameRenderer = orv::Renderer2D::FirstOf(*frame);
        if (iconFrame) frameRenderer->GetMaterial()->SetTexture("mainTex", iconFrame, true);
        orv::Transform2D& place = frame->GetTransform2D();
        place.SetUiScale(kIconStep, kIconStep);
        place.SetAnchor(orv::Transform2D::Anchor_TopLeft);
        const orv::Vector2 at = IconPosition(int32_t(i), width);
        place.SetUiPosition(at.x, at.y, kIconZ);
        const int32_t index = int32_t(icons.size());
        // Coloured from the kept selection, so a rebuild keeps the primary and secondary frames
        // marked.
        frameRenderer->GetMaterial()->SetPushConstantColor("color", FrameColor(index));
        icons.push_back({uint16_t(i), frame});

        auto listener = frame->AddComponent<orv::UIEventListener>();
        // The lambdas capture this; the listeners are destroyed with the menu objects before the
        // screen goes.
        listener->On(orv::UIEventKind::LeftClick) = [this, index] { SelectPrimary(index); };
        listener->On(orv::UIEventKind::RightClick) = [this, index] { SelectSecondary(index); };
        // pointerOverMenu counts hovered icons; while it is non-zero, the editor's ReadButtons
        // reports no button held.
        listener->On(orv::UIEventKind::HoverEnter) = [this] { ++editor->pointerOverMenu; };
        listener->On(orv::UIEventKind::HoverExit) = [this] { --editor->pointerOverMenu; };

        orv::sptr<orv::Object2D*> preview = orv::Object2D::CreateSprite({});
        orv::Transform2D& previewPlace = preview->GetTransform2D();
        previewPlace.SetUiScale(kPreviewScale, kPreviewScale, kPreviewScale);
        previewPlace.SetRotation(orv::Quaternion::Euler(rotation));
        orv::Renderer2D* previewRenderer = orv::Renderer2D::FirstOf(*preview);
        previewRenderer->SetMesh(mesh);
        previewRenderer->SetMaterial(previewMaterial);
        // Parented to the frame at local (0, 0), with its own scale and rotation.
        previewPlace.SetParent(&place);
        previewPlace.SetUiLocalPosition(0.0f, 0.0f);
    }
    Orv::UnbindCanvas(0);
}

void MapEditor::UI::DestroyMenuObjects() {
    if (!tilesCanvas) return;
    // Destroys every object on the tile-menu canvas, previews included, not only the frames listed
    // in icons.
    for (orv::sptr<orv::Object2D*> object : tilesCanvas->GetObjects())
        if (object) object.Destroy();
}

void MapEditor::UI::Recolor(int32_t index, const orv::Color& color) {
    if (index < 0 || size_t(index) >= icons.size() || !icons[size_t(index)].frame) return;
    if (orv::Renderer2D* renderer = orv::Renderer2D::FirstOf(*icons[size_t(index)].frame))
        renderer->GetMaterial()->SetPushConstantColor("color", color);
}

void MapEditor::UI::Select(int32_t index, int32_t& selected, uint16_t& tile) {
    // An index outside icons is ignored, leaving the selection and the tile unchanged.
    if (index < 0 || size_t(index) >= icons.size()) return;
    // Example: primary and secondary both on icon 3; choosing primary 5 turns frame 3 to
    // kSecondaryColor and frame 5 to kPrimaryColor.
    const int32_t old = selected;
    selected = index;
    tile = icons[size_t(index)].tile;
    // The old frame loses this selection's colour (keeping the other's), the new one gains it.
    if (old != -1) Recolor(old, FrameColor(old));
    Recolor(index, FrameColor(index));
}

// editor must be set, because the selected tile is written straight into the editor's primaryTile.
void MapEditor::UI::SelectPrimary(int32_t index) { Select(index, primaryIndex, editor->primaryTile); }

void MapEditor::UI::SelectSecondary(int32_t index) { Select(index, secondaryIndex, editor->secondaryTile); }

void MapEditor::UI::Update() {
    if (!tilesCanvas || !tilesCanvas->camera) return;
    // lastPixelSize starts at (0, 0), so the first Update with a sized camera rebuilds the menu
    // once more.
    const orv::Vector2Int size = tilesCanvas->camera->GetPixelSize();
    if (size.x == lastPixelSize.x && size.y == lastPixelSize.y) return;
    lastPixelSize = size;
    PopulateTileMenu();
    // The rebuilt icons have no hover counted, so the counter starts again from zero.
    editor->pointerOverMenu = 0;
}

}  // namespace tq
