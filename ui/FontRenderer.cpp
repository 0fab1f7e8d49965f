/*
 * A text component: OnAttach adds a 2D or 3D renderer with a "font" material, and Rebuild lays
 * `text` out through LayoutText into the renderer's mesh and uploads it. SetFont and Rebuild keep
 * the material's "mainTex" on the font's atlas. Enabled instances sit in a registry whose
 * UpdateAll runs at the FontRenderers update stage.
 */
#include "ui/FontRenderer.h"

#include "core/BaseObject.h"
#include "core/Fatal.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/Renderer3D.h"
#include "ui/TextMesh.h"

namespace orv {

namespace {

// Registered during static initialisation, so no start-up code has to call anything for UpdateAll
// to run each frame.
[[maybe_unused]] const bool registered =
    Component::RegisterUpdateCallback(UpdateStage::FontRenderers, &FontRenderer::UpdateAll);

/// The mesh of a text with nothing to draw: one transparent vertex, one index.
void MakeEmptyTextMesh(Mesh& mesh) {
    // A single vertex with alpha 0 and one index: the mesh keeps data in the text vertex layout
    // but shows nothing.
    TextVertex vertex;
    vertex.color = {0.0f, 0.0f, 0.0f, 0.0f};
    mesh.CopyCustomVertices(reinterpret_cast<const uint8_t*>(&vertex), 1, &FontRenderer::vertexStruct);
    const uint32_t index = 0;
    mesh.CopyIndices(&index, 1);
}

}  // namespace

const VertexStructure FontRenderer::vertexStruct(sizeof(TextVertex), {POSITION_0, UV_0, INT, COLOR_0});

FontRenderer::~FontRenderer() = default;

void FontRenderer::OnAttach() {
    if (!font) font = GetDefaultFont();
    if (owner->Is3D())
        renderer = owner->AddComponent<Renderer3D>().Get();
    else
        renderer = owner->AddComponent<Renderer2D>().Get();
    // Each attach makes a fresh material; the atlas is bound only when a font exists, since
    // defaultFont may still be empty.
    sptr<Material*> material(new Material(Graphics::GetPipeline("font")));
    renderer->SetMaterial(material);
    if (font) BindAtlas(*material);
}

void FontRenderer::OnDetach() {
    // Found by address: the owner's list holds the renderer's handle, this component only a pointer.
    sptr<Component*> handle;
    // Leaves `handle` empty when `renderer` is null or is no longer in the owner's list.
    for (const auto& entry : owner->components)
        if (renderer && entry->Get() == static_cast<Component*>(renderer)) handle = *entry;
    owner->RemoveComponent(handle);  // warns when the renderer has already gone
    renderer = nullptr;
}

void FontRenderer::OnEnable() { instances.Add(this); }

void FontRenderer::OnDisable() { instances.Remove(this); }

void FontRenderer::SetFont(sptr<Font*> newFont) {
    font = std::move(newFont);
    if (!renderer) return;
    // A new empty mesh, so text laid out with the old font's atlas coordinates is not drawn over
    // the new atlas.
    renderer->SetMesh(sptr<Mesh*>(new Mesh()));
    BindAtlas(*renderer->GetMaterial());
}

void FontRenderer::SetAlignment(uint8_t horizontal, uint8_t vertical) {
    horizontalAlignment = horizontal;
    verticalAlignment = vertical;
}

void FontRenderer::Rebuild() {
    if (!renderer) FatalError("FontRenderer::Rebuild needs the component attached to an object.");
    sptr<Mesh*> mesh = renderer->GetMesh();
    if (!mesh) {
        mesh = sptr<Mesh*>(new Mesh());
        renderer->SetMesh(mesh);
    }
    BuildTextMesh(mesh, text, font, size, colorTags, horizontalAlignment, verticalAlignment, layoutLimit);
    mesh->Apply(true);
    sptr<Material*> material = renderer->GetMaterial();
    if (!font || !material) return;
    // Rebinds only when the material shows another texture, for example after `font` was assigned
    // directly instead of through SetFont.
    if (!(material->GetTexture("mainTex") == font->atlas)) BindAtlas(*material);
}

void FontRenderer::BindAtlas(Material& material) const { material.SetTexture("mainTex", font->atlas, true); }

void FontRenderer::BuildTextMesh(sptr<Mesh*>& mesh, const std::string& text, sptr<Font*> font, float size,
                                 bool colorTags, uint8_t horizontal, uint8_t vertical, float /*limit*/) {
    if (!mesh) mesh = sptr<Mesh*>(new Mesh());
    if (text.empty()) {
        MakeEmptyTextMesh(*mesh);
        return;
    }
    TextLayout layout = LayoutText(text, *font, size, colorTags, horizontal, vertical);
    if (layout.vertexCount == 0) {
        MakeEmptyTextMesh(*mesh);
        return;
    }
    // release() hands both arrays to the mesh; the layout is left with nothing to free.
    mesh->SetCustomVertices(layout.vertices.release(), layout.vertexCount, &vertexStruct);
    mesh->SetIndices(layout.indices.release(), layout.indexCount);
}

sptr<Font*> FontRenderer::GetDefaultFont() { return defaultFont; }

void FontRenderer::UpdateAll() { instances.UpdateAll(); }

}  // namespace orv
