// The GPU half of chunks and render slots: light buffers, materials, mesh uploads, render
// objects, and the shared set-up of Chunk::Init. Main thread throughout.
#include <vector>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Dimension.h"
#include "core/Log.h"
#include "gpu/Pipeline.h"
#include "gpu/PipelineRegistry.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "render/Texture.h"
#include "render/Vertex.h"
#include "resources/Resources.h"
#include "scene/Object3D.h"

namespace tq {

namespace {

constexpr uint32_t kLightBytes = sizeof(Chunk::st_lightBuffer);

// Creates a host-visible uniform buffer filled with the chunk's current light, then builds two
// materials that share the atlas texture and that same buffer. The opaque material uses the
// "chunk" pipeline and the transparent one uses "chunk_transparent", so Chunk::Init must have
// registered both pipelines and loaded atlasTexture before this runs.
void CreateChunkGpu(Chunk& chunk) {
    Graphics::CreateBuffer(kLightBytes, &chunk.lightBuffer, Graphics::BufferType_UniformHost);
    Graphics::BufferData(&chunk.lightBuffer, 0, kLightBytes, chunk.light.data());
    // Both materials are handed the address of chunk.lightBuffer, so a later UploadChunkLight
    // reaches both of them without rebinding anything.
    const auto make = [&](const char* pipeline) {
        orv::sptr<orv::Material*> material(new orv::Material(Graphics::GetPipeline(pipeline)));
        material->SetTexture("mainTex", Chunk::atlasTexture, true);
        material->SetBuffer("LightData", &chunk.lightBuffer);
        return material;
    };
    chunk.material = make("chunk");
    chunk.transparentMaterial = make("chunk_transparent");
}

// Frees the light buffer only if it was created; the materials are left as they are.
void DestroyChunkGpu(Chunk& chunk) {
    if (!chunk.lightBuffer.IsNull()) Graphics::FreeBuffer(&chunk.lightBuffer);
}

// Overwrites the whole buffer from chunk.light, always kLightBytes from offset 0 and never a
// partial range.
void UploadChunkLight(Chunk& chunk) {
    Graphics::BufferData(&chunk.lightBuffer, 0, kLightBytes, chunk.light.data());
}

// Reached through gpuCalls.applyMeshes at the end of Chunk::TakeMesh, after the vertex and index
// data were copied into both meshes.
void ApplyChunkMeshes(Chunk& chunk) {
    chunk.mesh->Apply(true);
    chunk.transparentMesh->Apply(true);
}

// Index n follows the order in which InitSlot added the renderers: 0 is the opaque one and 1 the
// transparent one.
orv::sptr<orv::Renderer3D*> RendererOf(Dimension::RenderSlot& slot, int n) {
    return slot.object->GetComponent<orv::Renderer3D>(n);
}

// The starting position is the slot offset times 64; for example, offset (-1, 1) gives (-64, 0.5,
// 64). PlaceSlot later moves the object to its real chunk.
void InitSlot(Dimension::RenderSlot& slot) {
    slot.object = orv::Object3D::Create(64.0f * float(slot.offset.x), 0.5f, 64.0f * float(slot.offset.y),
                                        "unnamed object");
    slot.object->AddComponent<orv::Renderer3D>();
    // The transparent faces sort after the other renderers (ascending draw order, default 0).
    slot.object->AddComponent<orv::Renderer3D>()->depth = 1000.0f;
}

// With no chunk, both renderers get an empty mesh and material. Only the opaque renderer's enabled
// flag is set: it is on when there is no owner or the owner is enabled.
void BindSlot(Dimension::RenderSlot& slot) {
    auto opaque = RendererOf(slot, 0);
    auto transparent = RendererOf(slot, 1);
    Chunk* chunk = slot.chunk;
    opaque->SetMesh(chunk ? chunk->mesh : orv::sptr<orv::Mesh*>());
    opaque->SetMaterial(chunk ? chunk->material : orv::sptr<orv::Material*>());
    transparent->SetMesh(chunk ? chunk->transparentMesh : orv::sptr<orv::Mesh*>());
    transparent->SetMaterial(chunk ? chunk->transparentMaterial : orv::sptr<orv::Material*>());
    const Dimension* owner = chunk ? chunk->dimension : nullptr;
    opaque->SetEnabled(!owner || owner->IsEnabled());
}

// For example, chunk (3, -2) is placed at (192, 0.5, -128), the same height InitSlot uses.
void PlaceSlot(Dimension::RenderSlot& slot, orv::Vector2Int chunkPosition) {
    slot.object->GetTransform3D().SetPosition(64.0f * float(chunkPosition.x), 0.5f, 64.0f * float(chunkPosition.y));
}

void ReleaseSlot(Dimension::RenderSlot& slot) { slot.object = nullptr; }

// A unit block from the top and three side templates: top at height 0, sides down to -1.
orv::sptr<orv::Mesh*> MakeBlockMesh() {
    // Each part's indices are shifted by the vertex count before its vertices are appended, so its
    // local 0-3 point at its own four; index 2 of the second part becomes 6.
    const Chunk::Part parts[4] = {Chunk::partTop, Chunk::partSouth, Chunk::partWest, Chunk::partEast};
    const orv::Vector3 normals[4] = {{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
    std::vector<orv::Vertex> vertices;
    std::vector<uint32_t> indices;
    for (int q = 0; q < 4; ++q) {
        const Chunk::MeshPart& part = Chunk::meshParts[parts[q]];
        for (uint32_t index : part.indices) indices.push_back(index + uint32_t(vertices.size()));
        for (const Chunk::Vertex& v : part.vertices)
            vertices.emplace_back(v.position + orv::Vector3{0, -0.5f, 0}, v.uv, normals[q]);
    }
    orv::sptr<orv::Mesh*> mesh(new orv::Mesh());
    mesh->CopyVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->CopyIndices(indices.data(), uint32_t(indices.size()));
    mesh->Apply(true);
    return mesh;
}

}  // namespace

// Chunk and RenderSlot reach the GPU only through these tables, and they are bound to the
// functions above.
Chunk::GpuCalls Chunk::gpuCalls{&CreateChunkGpu, &DestroyChunkGpu, &UploadChunkLight, &ApplyChunkMeshes};
Dimension::RenderSlot::Calls Dimension::RenderSlot::calls{&InitSlot, &BindSlot, &PlaceSlot, &ReleaseSlot};
// Init loads the atlas through this pointer rather than by calling LoadAtlasTexture directly.
Chunk::AtlasLoader Chunk::loadAtlas = &Chunk::LoadAtlasTexture;

orv::sptr<orv::Texture*> Chunk::LoadAtlasTexture() {
    // Nearest filtering and no mipmaps: the cells are 8 pixels and touch, so blending or a
    // smaller level would bleed each cell into its neighbours.
    orv::TextureSettings settings;
    settings.mipmaps = 0;
    const uint8_t nearest = 0;  // VK_FILTER_NEAREST
    orv::sptr<orv::Texture*> texture = orv::Resources::LoadTexture("atlas_0.png", nearest, &settings);
    if (!texture) LogError("Could not load the tile atlas 'atlas_0.png'.");
    return texture;
}

// Order matters here. MakeBlockMesh reads meshParts, so BuildMeshParts runs first. The same
// settings object is reused, so the transparent pipeline keeps the vertex layout and adds blending
// with depth writes off.
void Chunk::Init() {
    BuildMeshParts();
    blockMesh = MakeBlockMesh();
    entityMesh = MakeBlockMesh();
    atlasTexture = loadAtlas();
    orv::PipelineSettings settings;
    settings.vertexLayout = &vertexLayout;
    Graphics::AddPipeline("chunk", "chunk", &settings);
    settings.alphaBlend = 1;
    settings.depthWrite = 0;
    Graphics::AddPipeline("chunk_transparent", "chunk_transparent", &settings);
}

// Destroys the shared atlas and block meshes, and frees the light uniform only if its buffer
// exists.
void Chunk::ReleaseShared() {
    atlasTexture.Destroy();
    blockMesh.Destroy();
    entityMesh.Destroy();
    if (!lightUniform.GetBuffer()->IsNull()) Graphics::FreeBuffer(lightUniform.GetBuffer());
}

}  // namespace tq
