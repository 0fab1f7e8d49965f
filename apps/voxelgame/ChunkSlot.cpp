// The render-slot grid and its hand-over of chunk meshes.
#include "apps/voxelgame/ChunkSlot.h"

#include "apps/voxelgame/Chunk.h"
#include "apps/voxelgame/Game.h"
#include "apps/voxelgame/World.h"
#include "apps/voxelgame/WorldGen.h"
#include "render/Renderer3D.h"

namespace dravmoor {

namespace {

// Bit value of the chunk objects' layer; the player camera and the demo lights share it.
constexpr uint64_t kChunkLayer = 8;

// Places the object at 32 times the grid coordinates: grid (-9, 4, 0) lands at (-288, 128, 0). The
// quad stays on the renderer until a chunk's mesh replaces it.
void CreateSlotObject(ChunkSlot& slot) {
    const orv::Vector3Int& c = slot.coords;
    slot.object = orv::Object3D::Create(32.0f * float(c.x), 32.0f * float(c.y), 32.0f * float(c.z), "unnamed object");
    orv::sptr<orv::Renderer3D*> renderer = slot.object->AddComponent<orv::Renderer3D>();
    renderer->SetMaterial(blockMaterial);
    renderer->SetMesh(orv::Mesh::CreateQuad(true));
    slot.object->layerMask = kChunkLayer;
}

// A slot with no object, such as one after Reset, ignores the mesh; component 0 is the renderer
// that CreateSlotObject added.
void ShowSlotMesh(ChunkSlot& slot, const orv::sptr<orv::Mesh*>& mesh) {
    if (!slot.object) return;
    slot.object->GetComponent<orv::Renderer3D>(0)->SetMesh(mesh);
}

}  // namespace

ChunkSlot::RenderCalls ChunkSlot::renderCalls{&CreateSlotObject, &ShowSlotMesh};

std::array<ChunkSlot, kSlotCount> chunkSlots;
std::vector<ChunkSlot*> slotList;

ChunkSlot* SlotAt(int32_t x, int32_t y, int32_t z) {
    // Z varies fastest; 171 is 19 times 9. SlotAt(-9, -4, -9) is element 0 and SlotAt(9, 4, 9) is
    // 18 * 171 + 8 * 19 + 18 = 3248, the last element.
    return &chunkSlots[size_t((x + 9) * 171 + (y + 4) * 19 + (z + 9))];
}

void ChunkSlot::Init(int32_t x, int32_t y, int32_t z) {
    coords = orv::Vector3Int(x, y, z);
    CreateRenderObject();
}

void ChunkSlot::CreateRenderObject() { renderCalls.createObject(*this); }

// The old chunk's back link is cleared only while it still names this slot. When newChunk is
// already shown here, previous equals this, so nothing is emptied and the mesh is shown again.
void ChunkSlot::AttachChunk(Chunk* newChunk) {
    if (chunk != nullptr && chunk->slot == this) chunk->slot = nullptr;
    ChunkSlot* previous = newChunk->slot;
    if (previous != nullptr && previous != this) {
        previous->chunk = nullptr;
        renderCalls.showMesh(*previous, {});
    }
    newChunk->slot = this;
    chunk = newChunk;
    renderCalls.showMesh(*this, newChunk->GetMesh());
}

void ChunkSlot::Reset() {
    if (object) object.Destroy();
    object = nullptr;
    chunk = nullptr;
}

// With all three factors 1 this gives the same position that CreateSlotObject sets.
void ChunkSlot::SetScaledPosition(float sx, float sy, float sz) {
    object->GetTransform3D().SetPosition(sx * 32.0f * float(coords.x), sy * 32.0f * float(coords.y),
                                         sz * 32.0f * float(coords.z));
}

void InitSlotGrid() {
    slotList.reserve(kSlotCount);
    for (int32_t x = -kSlotRadiusXZ; x <= kSlotRadiusXZ; ++x)
        for (int32_t y = -kSlotRadiusY; y <= kSlotRadiusY; ++y)
            for (int32_t z = -kSlotRadiusXZ; z <= kSlotRadiusXZ; ++z) {
                ChunkSlot* slot = SlotAt(x, y, z);
                // Of the 3249 slots, 17 * 7 * 17 = 2023 are inner, so 1226 are border slots.
                const bool border = x == -kSlotRadiusXZ || x == kSlotRadiusXZ || y == -kSlotRadiusY ||
                                    y == kSlotRadiusY || z == -kSlotRadiusXZ || z == kSlotRadiusXZ;
                if (border) slot->flags |= ChunkSlot::kBorderFlag;
                slotList.push_back(slot);
                slot->Init(x, y, z);
                Chunk* chunk = GetChunk(x + playerChunk.x, y + playerChunk.y, z + playerChunk.z);
                slot->AttachChunk(chunk);
                // Border chunks keep needsGeneration set. For inner ones the flag is cleared
                // before StartWorldGen, so another pass over the same chunk does not start it
                // again.
                if (chunk->needsGeneration && !border) {
                    chunk->needsGeneration = false;
                    StartWorldGen(chunk);
                }
            }
}

}  // namespace dravmoor
