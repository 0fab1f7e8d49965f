/*
 * Keeps a grid of fixed-width cells in one byte vector and shows it on the owning 3D object
 * through a Renderer3D that OnAttach adds with a "sprite" material and a quad mesh. Enabling adds
 * the component to `instances` and disabling or destruction removes it; the registered callback
 * updates those members at the TileRenderers stage. SetGrid rebuilds the cells and points the
 * material's "mainTex" at the tile set's texture, and GetCell reads a cell back widened to 32
 * bits.
 */
#include "render/TileRenderer.h"

#include <cstring>

#include "core/BaseObject.h"
#include "core/Fatal.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"

namespace {

// Registered during static initialisation, so the update stage knows about tile renderers before
// any component exists.
[[maybe_unused]] const bool registered = orv::Component::RegisterUpdateCallback(
    orv::UpdateStage::TileRenderers, [] { TileRenderer::instances.UpdateAll(); });

// Unknown codes give 0 bytes, so SetGrid stores no cells and GetCell and CellCount return 0.
size_t BytesOf(int8_t cellWidth) {
    switch (cellWidth) {
        case TileRenderer::kCells8: return 1;
        case TileRenderer::kCells16: return 2;
        case TileRenderer::kCells32: return 4;
        default: return 0;
    }
}

}  // namespace

TileRenderer::~TileRenderer() { instances.Remove(this); }

void TileRenderer::OnAttach() {
    if (owner == nullptr || !owner->Is3D())
        FatalError("TileRenderer can only be added to Object3D, Object2D will probably be renamed to UIObject");
    renderer = owner->AddComponent<orv::Renderer3D>();
    renderer->SetMaterial(orv::sptr<orv::Material*>(new orv::Material(Graphics::GetPipeline("sprite"))));
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
}

void TileRenderer::OnDetach() {
    if (owner != nullptr && renderer) owner->RemoveComponent(renderer);
    renderer = nullptr;
}

void TileRenderer::OnEnable() { instances.Add(this); }

void TileRenderer::OnDisable() { instances.Remove(this); }

void TileRenderer::SetGrid(int32_t width, int32_t height, TileSet* tiles, int8_t code, int32_t fill) {
    size = orv::Vector2Int(width, height);
    cellWidth = code;
    const size_t bytes = BytesOf(code);
    // For example, 64 x 32 with kCells16 gives 2048 cells and 4096 bytes; a zero or negative side
    // gives none.
    const size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    cells.assign(count * bytes, 0);
    // Little-endian: a cell's low bytes of the fill value, in order.
    const uint32_t value = static_cast<uint32_t>(fill);
    // On a little-endian host, fill 0x01020304 with 2-byte cells stores bytes 04 03 in each cell.
    for (size_t i = 0; i < count; ++i) std::memcpy(cells.data() + i * bytes, &value, bytes);
    tileSet = tiles;
    // Before OnAttach there is no renderer, so the texture is not applied.
    if (renderer && renderer->GetMaterial())
        renderer->GetMaterial()->SetTexture("mainTex", tiles != nullptr ? tiles->texture : orv::sptr<orv::Texture*>(),
                                            true);
}

size_t TileRenderer::CellBytes() const { return BytesOf(cellWidth); }

uint32_t TileRenderer::GetCell(size_t index) const {
    const size_t bytes = CellBytes();
    // With 4-byte cells and 16 bytes, index 3 reads bytes 12 to 15, while index 4 needs 20 bytes
    // and returns 0.
    if (bytes == 0 || (index + 1) * bytes > cells.size()) return 0;
    uint32_t value = 0;
    std::memcpy(&value, cells.data() + index * bytes, bytes);
    return value;
}
