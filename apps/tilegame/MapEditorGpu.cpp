// The map editor's GPU half: the highlight and grid objects, their pipelines and materials, the
// grid's size on its mesh and material, and the screen.
#include <cfloat>

#include "apps/tilegame/MapEditor.h"
#include "core/Log.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "scene/Object3D.h"

namespace tq {

namespace {

// Drawn after everything else of the frame (the largest draw-order key).
constexpr float kLastDepth = FLT_MAX;

// Blended, without depth test or write: the marks show through walls.
orv::PipelineSettings OverlaySettings() {
    orv::PipelineSettings settings;
    settings.alphaBlend = 1;
    settings.depthTest = 0;
    settings.depthWrite = 0;
    return settings;
}

// The pipeline `name` of `shader` (registered by the first editor; later ones find it taken).
orv::Pipeline* OverlayPipeline(const char* shader, const char* name) {
    const orv::PipelineSettings settings = OverlaySettings();
    orv::Pipeline* made = Graphics::AddPipeline(shader, name, &settings);
    return made ? made : Graphics::GetPipeline(name);
}

orv::sptr<orv::Renderer3D*> AddRenderer(orv::sptr<orv::Object3D*>& object) {
    object = orv::Object3D::Create("unnamed object");
    auto renderer = object->AddComponent<orv::Renderer3D>();
    renderer->depth = kLastDepth;
    return renderer;
}

orv::sptr<orv::Texture*> LoadPicture(const char* path) {
    orv::sptr<orv::Texture*> picture = orv::Resources::LoadTexture(path, 0, nullptr);
    if (!picture) LogError(std::string("The map editor's picture '") + path + "' could not be loaded.");
    return picture;
}

void MakeHighlight(MapEditor& editor) {
    auto renderer = AddRenderer(editor.highlight);
    orv::sptr<orv::Material*> material(new orv::Material(OverlayPipeline("tileHighlight", "tileHighlight_editor")));
    material->SetPushConstantColor("color", editor.brushColor);
    if (orv::sptr<orv::Texture*> picture = LoadPicture("tile_highlight.png")) {
        material->SetTexture("mainTex", picture, true);
        material->SetPushConstantFloat("texResX", float(picture->width));
        material->SetPushConstantFloat("texResY", float(picture->height));
    }
    material->SetPushConstantFloat("frameWidth", 16.0f);
    material->SetPushConstantFloat("frameHeight", 16.0f);
    renderer->SetMaterial(material);
}

void MakeGrid(MapEditor& editor) {
    auto renderer = AddRenderer(editor.grid);
    editor.grid->GetTransform3D().SetRotation(-90.0f, 0.0f, 0.0f);  // the quad lies in the x-z plane
    orv::sptr<orv::Material*> material(new orv::Material(OverlayPipeline("editor_grid", "editor_grid")));
    material->SetPushConstantColor("color", editor.primaryColor);
    if (orv::sptr<orv::Texture*> cell = LoadPicture("ui/editor/grid.png")) material->SetTexture("mainTex", cell, true);
    renderer->SetMaterial(material);
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
}

void MakeEditor(MapEditor& editor) {
    MakeHighlight(editor);
    MakeGrid(editor);
    editor.ui.Load();
}

void ApplyGridSize(MapEditor& editor, int32_t size) {
    if (!editor.grid) return;
    editor.grid->GetTransform3D().SetScale(float(size), float(size), 1.0f);
    auto renderer = editor.grid->GetComponent<orv::Renderer3D>(0);
    if (orv::sptr<orv::Mesh*> mesh = renderer->GetMesh()) {
        // One cell of the picture per grid cell: the picture repeats.
        std::vector<orv::Vertex> vertices = mesh->GetVertices();
        for (orv::Vertex& vertex : vertices) vertex.uv = vertex.uv * float(size);
        mesh->CopyVertices(vertices.data(), uint32_t(vertices.size()));
        mesh->Apply(false);
    }
    if (orv::sptr<orv::Material*> material = renderer->GetMaterial()) material->SetPushConstantInt("dim", size);
}

}  // namespace

MapEditor::Calls MapEditor::calls{&MakeEditor, &ApplyGridSize};

}  // namespace tq
